#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A settings file in the Windows ini form: "[Section]" lines, then
// "Key=Value" lines. Section and key names compare without regard to case
// (accented letters included: "Posição" is "POSIÇÃO"), and keep the spelling
// they were first written with. The whole file is held in memory; UpdateFile
// writes it back. Lines the program does not understand (comments, blank
// lines) are kept as they stand.
//
// The file is written in UTF-8. A file that is not valid UTF-8 was written by
// an older installation in the Windows code page and is read as Windows-1252.
class TKxIniFile final {
public:
    // Reads the file when it exists; a missing file is an empty one.
    explicit TKxIniFile(const QString& fileName);

    QString FileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // A value that is not an integer (decimal, or hexadecimal after "0x") gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer value: 0 is false, any other true; anything else gives the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Writes the file, readable and writable by its owner only, since it may
    // hold connection passwords. Creates a missing folder. A file-system
    // failure raises EKxError naming the file.
    void UpdateFile();

    // The text UpdateFile writes.
    QString Text() const;

private:
    struct Line {
        QString Key;   // empty for a line kept as it stands
        QString Value; // the value, or the whole raw line
    };
    struct Section {
        QString Name;
        QVector<Line> Lines;
    };

    void Parse(const QString& text);
    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    const Line* FindLine(const QString& section, const QString& key) const;

    QString m_fileName;
    // Lines before the first section header.
    QVector<Line> m_preamble;
    QVector<Section> m_sections;
};
