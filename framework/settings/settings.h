/*
 * Plain records that nest into one settings tree. Each lists its own fields in VisitFields, and a
 * visitor given the root descends through the nested records to the single values. The string in
 * each Field call is the key and the reference beside it is the storage, so a field left out of
 * VisitFields keeps its initial value whatever the document says.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/fields.h"

namespace Quoriel::Settings {

// The records of the settings document "Settings/settings". Member names in the YAML are the
// field names; unknown members are ignored and missing ones stay empty.

struct Meta {
    std::string index;  // the application's store identifier
    void VisitFields(engine::FieldVisitor& v) { engine::Field(v, "index", index); }
};

struct Audio {
    struct Sound {
        // Stays false, so off, when the document has no such member.
        bool isEnableByDefault = false;
        void VisitFields(engine::FieldVisitor& v) {
            engine::Field(v, "isEnableByDefault", isEnableByDefault);
        }
    };
    struct Music {
        bool isEnableByDefault = false;
        void VisitFields(engine::FieldVisitor& v) {
            engine::Field(v, "isEnableByDefault", isEnableByDefault);
        }
    };
    Sound sound;
    Music music;
    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "sound", sound);
        engine::Field(v, "music", music);
    }
};

namespace Vibration {
// Shares its namespace's name, so code outside the namespace has to write Vibration::Vibration.
struct Vibration {
    bool isEnableByDefault = false;
    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "isEnableByDefault", isEnableByDefault);
    }
};
}  // namespace Vibration

struct Services {
    std::vector<std::string> leaderboards;
    std::vector<std::string> achievements;
    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "leaderboards", leaderboards);
        engine::Field(v, "achievements", achievements);
    }
};

struct Purchases {
    std::vector<std::string> products;
    void VisitFields(engine::FieldVisitor& v) { engine::Field(v, "products", products); }
};

struct Settings {
    Meta meta;
    Audio audio;
    Vibration::Vibration vibration;
    Services services;
    Purchases purchases;
    // Keys nest as the records do: isEnableByDefault under sound under audio fills
    // audio.sound.isEnableByDefault and leaves the music flag alone.
    void VisitFields(engine::FieldVisitor& v) {
        engine::Field(v, "meta", meta);
        engine::Field(v, "audio", audio);
        engine::Field(v, "vibration", vibration);
        engine::Field(v, "services", services);
        engine::Field(v, "purchases", purchases);
    }
};

}  // namespace Quoriel::Settings
