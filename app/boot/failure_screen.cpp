/*
 * Builds the screen a player sees when the game cannot start: a plate over the whole canvas, a
 * title, the error text and a button that quits. ShowFailureScreen cleans and wraps the message,
 * then assembles the objects in the active scene. Part places each one by fractions of its parent,
 * and Label puts text on it.
 */
#include "app/boot/failure_screen.h"

#include "engine/core/layers.h"

#include "engine/app/application.h"
#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_text.h"
#include "entities/button.h"

namespace Quoriel::Application::Boot {

namespace {

// Tied to the message's font size and anchors: at 36 the text spans 0.88 of 1080 units, about 950,
// or some 20 units a character. Change one and this must follow.
constexpr size_t kLineWidth = 46;  // characters of the message's size across the canvas

engine::SceneObject& Part(engine::SceneObject& parent, const char* name, glm::vec2 anchorMin,
                          glm::vec2 anchorMax) {
    engine::SceneObject& object =
        engine::Scene::Active().CreateObject(name, &parent.GetTransform());
    object.SetLayer(engine::Layers::UI);
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    // With no size added, the rectangle is exactly what the anchors span: the quit button's 0.3 to
    // 0.7 of 1080 is 432 units wide.
    rect.SetSizeDelta({0.0f, 0.0f});
    return object;
}

engine::UIText& Label(engine::SceneObject& object, std::string text, int size,
                      engine::TextAnchor alignment) {
    auto& label = object.AddComponent<engine::UIText>();
    label.SetText(std::move(text));
    label.SetFontSize(size);
    label.SetAlignment(alignment);
    label.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    // A tap on the text must reach the button face beneath it.
    label.SetRaycastTarget(false);
    return label;
}

}  // namespace

// Breaks text into lines of at most `width` bytes, keeping its own line breaks. `width` must be at
// least 1: with 0 the inner loop would take nothing and never end.
std::string WrapLines(std::string_view text, size_t width) {
    std::string out;
    size_t column = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            out += '\n';
            column = 0;
            ++i;
            continue;
        }
        // Spaces are skipped here and put back singly between words, so runs of them and indents
        // are lost.
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = text.find_first_of(" \n", i);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view word = text.substr(i, end - i);
        i = end;
        // One space between words on a line; a word that does not fit starts the next line.
        if (column > 0 && column + 1 + word.size() <= width) {
            out += ' ';
            ++column;
        } else if (column > 0) {
            out += '\n';
            column = 0;
        }
        while (!word.empty()) {
            // A word longer than a line is split: at width 4, "ab cdefgh" gives ab, cdef and gh.
            // The break comes only when more of the word remains, so an exact fit leaves no empty
            // line.
            if (column == width) {
                out += '\n';
                column = 0;
            }
            const size_t take = std::min(word.size(), width - column);
            out += word.substr(0, take);
            column += take;
            word.remove_prefix(take);
        }
    }
    return out;
}

void ShowFailureScreen(const std::string& message) {
    // The messages mark names in bold for rich text, which the screen's text does not read.
    std::string plain = message;
    // Tags go before wrapping, or they would count towards the line width.
    for (const char* tag : {"<b>", "</b>"}) {
        for (size_t at; (at = plain.find(tag)) != std::string::npos;) {
            plain.erase(at, std::string_view(tag).size());
        }
    }
    engine::SceneObject& root = engine::Scene::Active().CreateObject("boot failure");
    root.SetLayer(engine::Layers::UI);
    root.AddComponent<engine::RectTransform>();
    auto& canvas = root.AddComponent<engine::UICanvas>();
    canvas.SetReferenceResolution({1080.0f, 1920.0f});
    canvas.SetMatchWidthOrHeight(0.5f);
    canvas.SetSortingOrder(1000);  // over whatever the game's canvas holds

    auto& plate = Part(root, "plate", {0.0f, 0.0f}, {1.0f, 1.0f}).AddComponent<engine::Image>();
    plate.SetColor({0.16f, 0.05f, 0.08f, 1.0f});  // and it takes the taps the game would have

    Label(Part(root, "title", {0.06f, 0.78f}, {0.94f, 0.88f}), "The game could not start", 64,
          engine::TextAnchor::MiddleCenter);
    Label(Part(root, "message", {0.06f, 0.28f}, {0.94f, 0.76f}), WrapLines(plain, kLineWidth), 36,
          engine::TextAnchor::UpperLeft);

    engine::SceneObject& quit = Part(root, "quit", {0.3f, 0.12f}, {0.7f, 0.2f});
    auto& face = quit.AddComponent<engine::Image>();
    face.SetColor({0.85f, 0.25f, 0.30f, 1.0f});
    auto& button = quit.AddComponent<Quoriel::Entities::Button>();
    button.targetGraphic = &face;
    // The handler captures nothing, so it does not depend on this function's locals, which are
    // gone by the time of the tap.
    button.pointerClick.AddListener([] { engine::Application::Quit(); });
    Label(Part(quit, "label", {0.0f, 0.0f}, {1.0f, 1.0f}), "Quit", 56,
          engine::TextAnchor::MiddleCenter);
}

}  // namespace Quoriel::Application::Boot
