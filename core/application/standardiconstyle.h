#pragma once

#include <QProxyStyle>

// Qt's Fusion style with the tool bars' extension arrows read as pictures of
// a named format: Qt's own reading of them, at every tool bar's making, asks
// each image-format plug-in whether it reads a PNG, and so loads them all.
// The arrows are Qt's own pictures at Qt's sizes, as Fusion gives them.
class CStandardIconStyle : public QProxyStyle
{
    Q_OBJECT
public:
    CStandardIconStyle();

    QIcon standardIcon(StandardPixmap a_icon, QStyleOption const* a_option = nullptr,
        QWidget const* a_widget = nullptr) const override;
};
