#pragma once

#include <set>
#include <string>
#include <utility>

#include "appframe/presentation.h"

namespace Quoriel::Panels {

// A presentation shown with the (screen, popup) pairs its data resources list: a text resource
// named "<Panel class>-<screen>-<popup or null>" in the data folder puts that pair in `states`.
class Panel : public Presentations::Presentation {
    FLOSS_OBJECT(Panel, Presentations::Presentation, "Quoriel.Panels.Panel")

public:
    static constexpr std::string_view dataFilesPath = "Prefabs/UI/Panels/data";

    void OnObjectCreated() override;
    virtual void OnStateChanging(const std::string& screen, const std::string& popup);
    virtual void OnStateUpdated(const std::string& screen, const std::string& popup);
    virtual void ProceedStateChange(const std::string& screen, const std::string& popup);
    virtual bool IsStateChangeProceedNeeded() const { return true; }
    virtual bool IsShowAvailableWithStates(const std::string& screen,
                                           const std::string& popup) const;
    virtual bool IsShowAvailableWithStates() const;

    void Subscribe() override;
    void Unsubscribe() override;

    std::set<std::pair<std::string, std::string>> states;

private:
    bool announcementsSubscribed_ = false;
};

}  // namespace Quoriel::Panels
