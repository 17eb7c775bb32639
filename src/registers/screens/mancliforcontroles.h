#pragma once

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "labeldbedit.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>

// The pieces the clients and suppliers screen builds its pages from. Captioned
// controls sit at fixed positions in panels without a layout manager, so that
// a user's stored arrangement of them applies as it was saved.
namespace mancliforcontroles {

constexpr int kAltura = 22;
// One row of captioned controls: the caption above and the control.
constexpr int kLinha = 44;

// A panel whose controls sit where they were put: it asks its layout for
// room for all of them, captions and descriptions included.
class TPainelPosicionado final : public QWidget {
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override
    {
        QRect ocupado;
        for (const QObject* filho : children()) {
            const auto* w = qobject_cast<const QWidget*>(filho);
            if (!w || w->isWindow() || w->isHidden())
                continue;
            // A label that shows nothing (a look-up's empty note) needs no room.
            if (const auto* label = qobject_cast<const QLabel*>(w);
                label && label->text().trimmed().isEmpty() && label->pixmap().isNull())
                continue;
            ocupado = ocupado.united(w->geometry());
        }
        return ocupado.isValid() ? QSize(ocupado.right() + 3, ocupado.bottom() + 3) : QSize(0, 0);
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
};

// Where a control goes: at least as wide as it needs (its caption
// included), and moved right past any control put before it on the same row
// that it would otherwise cover.
inline QRect Acomoda(const QWidget* controle, QRect r)
{
    r.setWidth(qMax(r.width(), controle->minimumSizeHint().width()));
    const QWidget* pai = controle->parentWidget();
    if (!pai)
        return r;
    for (bool moveu = true; moveu;) {
        moveu = false;
        // Only controls made before this one: its own caption and parts come after it.
        for (const QObject* filho : pai->children()) {
            if (filho == controle)
                break;
            const auto* irmao = qobject_cast<const QWidget*>(filho);
            if (!irmao || irmao->isWindow() || qobject_cast<const QLabel*>(irmao))
                continue;
            const auto* busca = qobject_cast<const TKxLocateCode*>(irmao);
            const QRect g = busca ? busca->Pegada() : irmao->geometry();
            // A control of a row (not a frame or grid behind it) starting to its left.
            const bool linha = g.height() <= kAltura + 4 && g.top() <= r.bottom() && g.bottom() >= r.top();
            if (linha && g.x() < r.x() && g.right() >= r.x()) {
                r.moveLeft(g.right() + 9);
                moveu = true;
            }
        }
    }
    return r;
}

inline QWidget* Painel(QWidget* parent, const char* name)
{
    auto* painel = new TPainelPosicionado(parent);
    painel->setObjectName(QString::fromLatin1(name));
    return painel;
}

inline TLabelDBEdit* Edit(QWidget* parent, const char* name, const QString& caption, TKxDataSource* ds,
                          const QString& field, int x, int y, int w)
{
    auto* edit = new TLabelDBEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetCaption(caption);
    edit->SetDataSource(ds);
    edit->SetDataField(field);
    edit->setGeometry(Acomoda(edit, QRect(x, y + 16, w, kAltura)));
    return edit;
}

inline TLabelDbCheckBox* Check(QWidget* parent, const char* name, const QString& caption, TKxDataSource* ds,
                               const QString& field, int x, int y, int w)
{
    auto* check = new TLabelDbCheckBox(parent);
    check->setObjectName(QString::fromLatin1(name));
    check->setText(caption);
    check->SetValueChecked(QStringLiteral("1"));
    check->SetValueUnchecked(QStringLiteral("0"));
    check->SetDataSource(ds);
    check->SetDataField(field);
    check->setGeometry(Acomoda(check, QRect(x, y + 16, w, kAltura)));
    return check;
}

inline TLabelDBComboBox* Combo(QWidget* parent, const char* name, const QString& caption, TKxDataSource* ds,
                               const QString& field, const QStringList& items, const QStringList& keys, int x, int y,
                               int w)
{
    auto* combo = new TLabelDBComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->SetCaption(caption);
    combo->SetItems(items);
    combo->SetItemsKey(keys);
    combo->SetDataSource(ds);
    combo->SetDataField(field);
    combo->setGeometry(Acomoda(combo, QRect(x, y + 16, w, kAltura)));
    return combo;
}

inline TKxLocateCode* Locate(QWidget* parent, const char* name, const QString& caption, TKxDataSource* ds,
                             const QString& field, const QString& table, const QString& key, const QString& search,
                             int x, int y, int w)
{
    auto* locate = new TKxLocateCode(parent);
    locate->setObjectName(QString::fromLatin1(name));
    locate->SetCaption(caption);
    locate->LocateTable = table;
    locate->SetLocateKeyField(key);
    locate->SetLocateSearchFields(search);
    locate->SetDataSource(ds);
    locate->SetDataField(field);
    // The width is the code's and the description's together.
    locate->SetPegada(Acomoda(locate, QRect(x, y + 16, w, kAltura)));
    return locate;
}

inline QPushButton* Botao(QWidget* parent, const char* name, const QString& caption, int x, int y, int w)
{
    auto* botao = new QPushButton(caption, parent);
    botao->setObjectName(QString::fromLatin1(name));
    botao->setGeometry(x, y + 16, w, kAltura + 2);
    return botao;
}

inline bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

// "1" stored as "Sim", anything else blank (or "Não" when asked).
inline QString SimNao(const QString& texto, const QString& nao = QString())
{
    return texto.trimmed() == QLatin1String("1") ? QStringLiteral("Sim") : nao;
}

}  // namespace mancliforcontroles
