#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "appframe/exception.h"
#include "engine/core/color.h"
#include "engine/core/random.h"

namespace engine {
class Material;
class Mesh;
class ParticleSystem;
enum class ParticleSystemShapeType : int32_t;
}  // namespace engine

namespace Quoriel {

// A URL query's names, each with its values in order; names keep their insertion order.
class QueryCollection {
public:
    void Add(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::vector<std::string>>>& Entries() const {
        return entries_;
    }

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> entries_;
};

// General helpers over containers, URLs, particle systems and materials.
class Extensions {
public:
    // The element at a uniformly drawn index; an empty container is an index error.
    template <class Container>
    static auto& Random(Container& items) {
        const auto size = static_cast<int>(std::size(items));
        if (size == 0) {
            throw IndexOutOfRangeException();
        }
        auto it = std::begin(items);
        std::advance(it, engine::Random::Range(0, size));
        return *it;
    }

    // In place: from the last index down to 1, swaps with an index drawn from [0, i), i itself
    // excluded, so no element stays where it was.
    template <class Container>
    static void Shuffle(Container& items) {
        const int size = static_cast<int>(std::size(items));
        for (int i = size - 1; i >= 1; --i) {
            const int j = engine::Random::Range(0, i);
            using std::swap;
            swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
        }
    }

    // A new sequence ordered by a random key drawn for each element.
    template <class T>
    static std::vector<T> ShuffleSequence(const std::vector<T>& items) {
        std::vector<std::pair<uint32_t, size_t>> keys;
        keys.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            keys.emplace_back(engine::Random::NextUInt(), i);
        }
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<T> out;
        out.reserve(items.size());
        for (const auto& key : keys) {
            out.push_back(items[key.second]);
        }
        return out;
    }

    // "?" then name=value pairs joined by "&", names and values percent-encoded as query
    // components so that no character in them can change the query's structure.
    static std::string ToQueryString(const QueryCollection& collection);
    // Percent-encoding of one query component: unreserved characters stay, everything else
    // (bytes of UTF-8 text included) becomes %XX.
    static std::string EscapeQueryComponent(std::string_view text);

    static void SetEmission(engine::ParticleSystem& particles, bool enable);
    static bool GetEmission(engine::ParticleSystem& particles);
    static void SetEmissionRate(engine::ParticleSystem& particles, float rate);
    static void SetShapeType(engine::ParticleSystem& particles,
                             engine::ParticleSystemShapeType type);
    static void SetShapeMesh(engine::ParticleSystem& particles, engine::Mesh* mesh);

    // "_BaseColor" with alpha 1 (the colour's own alpha is not used).
    static void SetColor(engine::Material& material, float r, float g, float b);
    static void SetColor(engine::Material& material, const engine::Color& color);
};

}  // namespace Quoriel
