#pragma once

#include <QProxyStyle>

// Draws tool buttons without their button panel (the smile button of the
// message window); everything else as the plastique style draws it.
class CZylStyle : public QProxyStyle
{
    Q_OBJECT
public:
    CZylStyle();

    void drawPrimitive(PrimitiveElement a_element, QStyleOption const* a_option, QPainter* a_painter,
        QWidget const* a_widget = nullptr) const override;
};

// A new plastique style, or Fusion where the style plug-in is missing; the
// caller owns it.
QStyle* createPlastiqueStyle();
