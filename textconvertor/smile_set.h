#pragma once

#include "ismile_set.h"
#include <weftline/reference/ptr.h>

#include <QList>
#include <QMultiMap>
#include <QRegExp>
#include <QStringList>

#include <functional>

class IImagePathResolver;
class QMovie;

// A smile set loaded from its folder: "smiles.txt" and one GIF per line.
class CSmileSet : public ISmileSet
{
public:
    // Shows an information box (caption, text) and waits for the user.
    using InformationBox = std::function<void(QString const&, QString const&)>;

    explicit CSmileSet(InformationBox a_informationBox = showInformationBox);
    ~CSmileSet() override;
    CSmileSet(CSmileSet const&) = delete;
    CSmileSet& operator=(CSmileSet const&) = delete;

    bool isEmpty() const override;
    int count() const override;
    QSize maximumSize() const override;
    // Null for an id outside the set.
    QMovie* smileById(int a_id) const override;
    // An unknown code answers the picture of id 0; null on a set without pictures.
    QMovie* smile(QString const& a_code) const override;
    QString smileName(int a_id) const override;
    QMap<int, SmileFinded> findSmiles(QString const& a_text, int a_offset) override;
    void load(QString const& a_folder) override;
    void saveFile(QString const& a_path) override;
    QString pathToSmileSet() override;
    QString findFileName(QString const& a_folder, int a_id) override;

    // "Без смайлов", then the set folders inside the smiles folder.
    static QStringList getSmileGroups(Ptr<IImagePathResolver const> const& a_paths);
    static QStringList getSmileGroups(QString const& a_smilesPath);

    static void showInformationBox(QString const& a_caption, QString const& a_text);

private:
    void clear();
    void readLine(QString const& a_line, int a_id);
    void loadPictures(int a_lines);
    QStringList codesOf(int a_id) const;
    void reportPictureErrors(QStringList a_errors);

    InformationBox m_informationBox;
    QList<QMovie*> m_movies;
    QMultiMap<QString, int> m_codes;
    QString m_path;
    QList<QList<QRegExp>> m_regExps;
};
