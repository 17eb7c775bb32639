#include "kxinifile.h"

#include "kxcp1252.h"
#include "kxexception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace KxIniFileImpl {

bool SameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString DecodeFile(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return KxCp1252Decode(bytes);
}

} // namespace KxIniFileImpl

TKxIniFile::TKxIniFile(const QString& fileName) : m_fileName(fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        Parse(KxIniFileImpl::DecodeFile(file.readAll()));
}

void TKxIniFile::Parse(const QString& text)
{
    QVector<Line>* target = &m_preamble;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines.at(i);
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        // The split leaves one empty piece after the last line break.
        if (i == lines.size() - 1 && raw.isEmpty())
            break;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            Section* section = FindSection(name);
            if (!section) {
                m_sections.append(Section{name, {}});
                section = &m_sections.last();
            }
            target = &section->Lines;
            continue;
        }
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        const bool comment = trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
        const QString key = eq > 0 ? raw.left(eq).trimmed() : QString();
        if (comment || key.isEmpty()) {
            target->append(Line{QString(), raw});
            continue;
        }
        const QString value = raw.mid(eq + 1).trimmed();
        // A repeated key: the first one counts, as in the Windows routines.
        bool repeated = false;
        for (const Line& line : *target)
            repeated = repeated || (!line.Key.isEmpty() && KxIniFileImpl::SameName(line.Key, key));
        if (!repeated)
            target->append(Line{key, value});
    }
}

const TKxIniFile::Section* TKxIniFile::FindSection(const QString& name) const
{
    for (const Section& section : m_sections) {
        if (KxIniFileImpl::SameName(section.Name, name))
            return &section;
    }
    return nullptr;
}

TKxIniFile::Section* TKxIniFile::FindSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

const TKxIniFile::Line* TKxIniFile::FindLine(const QString& section, const QString& key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return nullptr;
    for (const Line& line : s->Lines) {
        if (!line.Key.isEmpty() && KxIniFileImpl::SameName(line.Key, key))
            return &line;
    }
    return nullptr;
}

QString TKxIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Line* line = FindLine(section, key);
    return line ? line->Value : defaultValue;
}

int TKxIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Line* line = FindLine(section, key);
    if (!line)
        return defaultValue;
    bool ok = false;
    int value;
    if (line->Value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = line->Value.mid(2).toInt(&ok, 16);
    else
        value = line->Value.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TKxIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TKxIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A key or value spread over lines would break the file's form.
    const QString cleanKey = QString(key).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('=')).trimmed();
    QString cleanValue = value;
    cleanValue.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    cleanValue = cleanValue.trimmed();
    if (cleanKey.isEmpty())
        throw EKxError(QStringLiteral("Chave vazia na seção \"%1\" de \"%2\".").arg(section, m_fileName));

    Section* s = FindSection(section);
    if (!s) {
        m_sections.append(Section{section.trimmed(), {}});
        s = &m_sections.last();
    }
    for (Line& line : s->Lines) {
        if (!line.Key.isEmpty() && KxIniFileImpl::SameName(line.Key, cleanKey)) {
            line.Value = cleanValue;
            return;
        }
    }
    // New keys go after the last key, before trailing blank lines.
    qsizetype at = s->Lines.size();
    while (at > 0 && s->Lines.at(at - 1).Key.isEmpty() && s->Lines.at(at - 1).Value.trimmed().isEmpty())
        --at;
    s->Lines.insert(at, Line{cleanKey, cleanValue});
}

void TKxIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TKxIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TKxIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool TKxIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindLine(section, key) != nullptr;
}

QStringList TKxIniFile::ReadSections() const
{
    QStringList names;
    for (const Section& section : m_sections)
        names.append(section.Name);
    return names;
}

QStringList TKxIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = FindSection(section)) {
        for (const Line& line : s->Lines) {
            if (!line.Key.isEmpty())
                keys.append(line.Key);
        }
    }
    return keys;
}

void TKxIniFile::EraseSection(const QString& section)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (KxIniFileImpl::SameName(m_sections.at(i).Name, section)) {
            m_sections.removeAt(i);
            return;
        }
    }
}

void TKxIniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    for (qsizetype i = 0; i < s->Lines.size(); ++i) {
        if (!s->Lines.at(i).Key.isEmpty() && KxIniFileImpl::SameName(s->Lines.at(i).Key, key)) {
            s->Lines.removeAt(i);
            return;
        }
    }
}

QString TKxIniFile::Text() const
{
    QString text;
    auto appendLines = [&text](const QVector<Line>& lines) {
        for (const Line& line : lines) {
            if (line.Key.isEmpty())
                text += line.Value;
            else
                text += line.Key + QLatin1Char('=') + line.Value;
            text += QLatin1Char('\n');
        }
    };
    appendLines(m_preamble);
    for (const Section& section : m_sections) {
        text += QLatin1Char('[') + section.Name + QLatin1String("]\n");
        appendLines(section.Lines);
    }
    return text;
}

void TKxIniFile::UpdateFile()
{
    const QFileInfo info(m_fileName);
    if (!QDir().mkpath(info.absolutePath()))
        throw EKxError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(info.absolutePath()));
    QSaveFile file(m_fileName);
    // The temporary file gets the owner-only rights before any byte is in it.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(Text().toUtf8()) < 0 || !file.commit()) {
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                           .arg(m_fileName, file.errorString()));
    }
    // An existing file keeps its own rights through the rename: narrow them.
    if (!QFile::setPermissions(m_fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw EKxError(QStringLiteral("Não foi possível proteger o arquivo \"%1\".").arg(m_fileName));
}
