#pragma once

#include <span>
#include <string>
#include <vector>

#include "entities/node.h"

namespace Quoriel::Entities {

// A text entity with a template text whose placeholders "{0}", "{1}"... SetData fills.
class Text : public Node {
    FLOSS_OBJECT(Text, Node, "Quoriel.Entities.Text")

public:
    // The UI text's and the 3D text's text, all present.
    virtual void SetValue(const std::string& value);
    // The UI text's text, else the 3D text's, else "".
    virtual std::string GetValue() const;
    virtual void SetText(const std::string& p);
    virtual std::string GetText() const { return GetValue(); }
    // Shows the template with every "{i}" replaced by values[i]; the template itself stays.
    void SetData(std::span<const int> values);
    void SetData(const std::vector<std::string>& values);

    void VisitFields(engine::FieldVisitor& v) override;

    std::string parameter;

private:
    std::string filled;  // the template with its placeholders filled, kept for its capacity
};

// The camera entities; GetCamera is the first camera on or below the entity.
class Camera : public Node {
    FLOSS_OBJECT(Camera, Node, "Quoriel.Entities.Camera")

public:
    virtual engine::Camera* GetCamera() const;
};

// The UI canvas entity.
class Canvas : public Node {
    FLOSS_OBJECT(Canvas, Node, "Quoriel.Entities.Canvas")
};

}  // namespace Quoriel::Entities
