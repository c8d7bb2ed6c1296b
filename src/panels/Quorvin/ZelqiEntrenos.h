#pragma once
// The practice lane panel: one lane of the practice screen, laid out in three
// width classes (Ample) and four height classes (Alt) that fix how many laps
// its list keeps; every text colour and the common background are settable.
#include "CorePanel.h"

namespace vk::panels {

class ZelqiEntrenos : public CorePanel {
    Q_OBJECT
public:
    explicit ZelqiEntrenos(QWidget* parent = nullptr);

    Status Add(int32_t& Elemento) override;
    Status Clear() override;

protected:
    LongTimePattern longTimePattern() const override { return LongTimePattern::OneLeading; }
    uint32_t highlightColor() const override { return ColorTiempo; }
    uint32_t normalBackground() const override { return backColor(lblFast); }

private:
    void addMembers();
    void setAlt(int a);
    void setAmple(int w);
    int currentAlt() const;

    PanelList* lstVueltas = nullptr;
    QPushButton* carrilButton = nullptr;
    uint32_t ColorTiempo = Bgr::Yellow;
    bool ListaComleta = false;
    uint8_t lineLimit = 10;
    uint8_t Ample = 0;
};

}  // namespace vk::panels
