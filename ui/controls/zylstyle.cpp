/*
 * A proxy over the Plastique style, or Fusion where Plastique is not available, that leaves out
 * the panel behind tool buttons.
 */
#include <zyl/controls/zylstyle.h>

#include <QStyleFactory>

QStyle* createPlastiqueStyle()
{
    // The factory returns null for a style it does not know.
    if (QStyle* plastique = QStyleFactory::create(QStringLiteral("plastique")))
        return plastique;
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

CZylStyle::CZylStyle()
    : QProxyStyle(createPlastiqueStyle())
{
}

void CZylStyle::drawPrimitive(
    PrimitiveElement a_element, QStyleOption const* a_option, QPainter* a_painter, QWidget const* a_widget) const
{
    if (a_element == QStyle::PE_PanelButtonTool)
        return;
    QProxyStyle::drawPrimitive(a_element, a_option, a_painter, a_widget);
}
