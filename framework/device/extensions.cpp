/*
 * Builds URL query strings and offers short setters for particle systems and materials. A
 * QueryCollection groups values by name, and ToQueryString escapes and joins them; the other
 * helpers each write straight to the module or material they are given.
 */
#include "framework/device/extensions.h"

#include "engine/particles/particle_system.h"
#include "engine/render/material.h"

namespace Quoriel {

// Names compare exactly and keep the order of their first use. Adding a=1, b=2, a=3 gives
// "?a=1&a=3&b=2".
void QueryCollection::Add(std::string name, std::string value) {
    for (auto& entry : entries_) {
        if (entry.first == name) {
            entry.second.push_back(std::move(value));
            return;
        }
    }
    entries_.emplace_back(std::move(name), std::vector<std::string>{std::move(value)});
}

// Works byte by byte, so a UTF-8 character becomes several escapes: é (C3 A9) gives "%C3%A9". A
// space becomes "%20", not "+".
std::string Extensions::EscapeQueryComponent(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would index outside the hex
        // table.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                                byte == '.' || byte == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            // The high half comes first: 0xC3 gives 12, then 3, written as "C3".
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0x0F]);
        }
    }
    return out;
}

std::string Extensions::ToQueryString(const QueryCollection& collection) {
    std::string query = "?";
    // Shared by all names, so the separator also falls between the last value of one name and the
    // first of the next. An empty collection yields just "?".
    bool first = true;
    for (const auto& [name, values] : collection.Entries()) {
        const std::string escapedName = EscapeQueryComponent(name);
        for (const std::string& value : values) {
            if (!first) {
                query += '&';
            }
            first = false;
            query += escapedName;
            query += '=';
            query += EscapeQueryComponent(value);
        }
    }
    return query;
}

void Extensions::SetEmission(engine::ParticleSystem& particles, bool enable) {
    particles.Emission().enabled = enable;
}

bool Extensions::GetEmission(engine::ParticleSystem& particles) {
    return particles.Emission().enabled;
}

void Extensions::SetEmissionRate(engine::ParticleSystem& particles, float rate) {
    // Replaces whatever curve was set with a constant rate.
    particles.Emission().rateOverTime = engine::MinMaxCurve(rate);
}

void Extensions::SetShapeType(engine::ParticleSystem& particles,
                              engine::ParticleSystemShapeType type) {
    particles.Shape().shapeType = type;
}

void Extensions::SetShapeMesh(engine::ParticleSystem& particles, engine::Mesh* mesh) {
    // The mesh takes effect only with the Mesh shape type, so both are set together.
    particles.Shape().shapeType = engine::ParticleSystemShapeType::Mesh;
    particles.Shape().mesh = mesh;
}

void Extensions::SetColor(engine::Material& material, float r, float g, float b) {
    material.SetColor("_BaseColor", engine::Color(r, g, b, 1.0f));
}

// The alpha is dropped: (1, 0, 0, 0.3) is written as (1, 0, 0, 1).
void Extensions::SetColor(engine::Material& material, const engine::Color& color) {
    SetColor(material, color.r, color.g, color.b);
}

}  // namespace Quoriel
