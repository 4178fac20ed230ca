#pragma once

#include <weftline/reference/ptr.h>

#include <QString>
#include <QStringList>

class IRequest;
class QFontMetrics;
class QGridLayout;
class QWidget;

// Files named by their paths or names as one plain text, "Файл(ы): a.txt,
// b.png": the first few and the count of the others, the names cut in the
// middle to fit a_width pixels of a_metrics when a_width is above 0; empty
// without files.
QString filesLine(QStringList const& a_files, QFontMetrics const& a_metrics, int a_width);

// The line of a transfer's files ("files": paths or names from the network).
QString requestFilesLine(Ptr<IRequest> const& a_request, QFontMetrics const& a_metrics, int a_width);

// The name a request's sender goes by: the caption of its Zyl contact,
// else the protocol side's "from"; empty without either.
QString requestSenderName(Ptr<IRequest> const& a_request);

// The width a line of text has in a_popup's grid a_layout, in one column or
// across both; 0 before the pop-up has a width.
int requestLineWidth(QWidget const& a_popup, QGridLayout const& a_layout);
