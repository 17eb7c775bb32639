#pragma once

#include "grobjectchild.h"
#include "grobjectchildlist.h"

#include <QString>
#include <QStringList>
#include <memory>

class TGRValues;

// One entry of a design-surface object's property list as the layout screen
// shows it: the caption, the value text and, when not empty, the only values
// it may take. A caption starting with "_" is not shown.
class TGRPublishedProp final : public TGRObjectChild {
public:
    explicit TGRPublishedProp(TGRObject* boss = nullptr);
    ~TGRPublishedProp() override;

    QString Name;
    QString Value;
    TGRValues* Values() const { return m_values.get(); }
    QStringList Choices() const;

private:
    std::unique_ptr<TGRValues> m_values;
};

class TGRPublishedProps final : public TGRObjectChildList {
public:
    explicit TGRPublishedProps(TGRObject* boss = nullptr) : TGRObjectChildList(boss) {}
    TGRPublishedProp* AddProp(const QString& caption, const QString& value, const QStringList& choices = {});
    TGRPublishedProp* Item(int index) const { return static_cast<TGRPublishedProp*>(GetItem(index)); }
    // Searching from the last entry, without regard to case; nil when none.
    TGRPublishedProp* FindProp(const QString& caption) const;
    // The entry's value; empty when there is no such entry.
    QString ValueOf(const QString& caption) const;
    // By caption, ascending, by character code.
    void SortByName();

    // "Sim" / "Não" as the lists show flags.
    static QString YesNo(bool value);
    static bool IsYes(const QString& text) { return text == QStringLiteral("Sim"); }
    static QStringList YesNoChoices();
    // The four colours the lists name in Portuguese; other colours as the
    // layouts' colour text.
    static QString ColorWord(qint32 color);
    static qint32 ColorFromWord(const QString& text);
    static QStringList ColorChoices();
};
