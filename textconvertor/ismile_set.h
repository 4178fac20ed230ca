#pragma once

#include <QMap>
#include <QSize>
#include <QString>

class QMovie;

// One find of a smile set in a text.
struct SmileFinded
{
    int position = 0;
    int length = 0;
    int id = 0;
};

// A set of smile pictures with the codes and patterns that stand for them.
class ISmileSet
{
public:
    virtual ~ISmileSet() = default;

    virtual bool isEmpty() const = 0;
    virtual int count() const = 0;
    virtual QSize maximumSize() const = 0;
    virtual QMovie* smileById(int a_id) const = 0;
    // The picture of a code; null for a code the set does not know.
    virtual QMovie* smile(QString const& a_code) const = 0;
    virtual QString smileName(int a_id) const = 0;
    virtual QMap<int, SmileFinded> findSmiles(QString const& a_text, int a_offset) = 0;
    virtual void load(QString const& a_folder) = 0;
    virtual void saveFile(QString const& a_path) = 0;
    virtual QString pathToSmileSet() = 0;
    virtual QString findFileName(QString const& a_folder, int a_id) = 0;
};
