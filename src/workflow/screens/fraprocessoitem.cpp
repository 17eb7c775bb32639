#include "fraprocessoitem.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"
#include "ocorrenciamap.h"

#include <QGridLayout>

namespace fraprocessoitem {

TKxLocateCode* NovaBusca(QWidget* parent, const char* name, const QString& caption, const QString& table,
                         const QString& key, const QString& field, TKxDataSource* source)
{
    auto* edit = new TKxLocateCode(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetCaption(caption);
    edit->LocateTable = table;
    edit->SetLocateKeyField(key);
    edit->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    edit->SetDataSource(source);
    edit->SetDataField(field);
    return edit;
}

TKxDBEdit* NovoEdit(QWidget* parent, const char* name, const QString& caption, const QString& field,
                    TKxDataSource* source)
{
    auto* edit = new TKxDBEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetCaption(caption);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    edit->SetDecimais(0);
    return edit;
}

} // namespace fraprocessoitem

TFraProcessoItem::TFraProcessoItem(QWidget* owner) : TfraPadraoBusiness(owner)
{
    using fraprocessoitem::NovaBusca;
    using fraprocessoitem::NovoEdit;
    Fk_OcorrenciaTipo = NovaBusca(pnlEdit, "Fk_OcorrenciaTipo", QStringLiteral("Tipo Ocorrencia"),
                                  QStringLiteral("WFOCORRENCIATIPO"), QStringLiteral("PK_OCORRENCIATIPO"),
                                  QStringLiteral("FK_OCORRENCIATIPO"), ds);
    Ordem = NovoEdit(pnlEdit, "Ordem", QStringLiteral("Ordem"), QStringLiteral("ORDEM"), ds);
    Fk_FollowUpHist = NovaBusca(pnlEdit, "Fk_FollowUpHist", QStringLiteral("Historico FollowUp"),
                                QStringLiteral("ALLFOLLOWUPHIST"), QStringLiteral("PK_FOLLOWUPHIST"),
                                QStringLiteral("FK_FOLLOWUPHIST"), ds);
    LeadTime = NovoEdit(pnlEdit, "LeadTime", QStringLiteral("Lead Time"), QStringLiteral("LEADTIME"), ds);
    FK_DPTO = NovaBusca(pnlEdit, "FK_DPTO", QStringLiteral("Departamento"), QStringLiteral("DEPARTCONTATO"),
                        QStringLiteral("PK_DEPARTAMENTO"), QStringLiteral("FK_DEPART"), ds);

    auto* layout = new QGridLayout(pnlEdit);
    layout->setContentsMargins(8, 22, 8, 4);
    layout->setVerticalSpacing(24);
    layout->addWidget(Fk_OcorrenciaTipo, 0, 0, 1, 2);
    layout->addWidget(Ordem, 0, 2);
    layout->addWidget(Fk_FollowUpHist, 1, 0);
    layout->addWidget(LeadTime, 1, 1);
    layout->addWidget(FK_DPTO, 1, 2);

    // The grid names the stage's type instead of showing its key.
    kxdbgItens->OnBeforeMask = [this](TKxField*, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (column.FieldName.compare(QLatin1String("FK_OCORRENCIATIPO"), Qt::CaseInsensitive) == 0)
            text = DescricaoTipo(text);
    };
    ds->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFraProcessoItem::~TFraProcessoItem()
{
    ds->OnStateChange = nullptr;
    kxdbgItens->OnBeforeMask = nullptr;
}

void TFraProcessoItem::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    m_descricoes.clear();
    QVector<TKxDbGridColumn> columns;
    TKxDbGridColumn tipo;
    tipo.FieldName = QStringLiteral("FK_OCORRENCIATIPO");
    tipo.Title = QStringLiteral("Tipo da Ocorrenca");
    tipo.Width = 320;
    columns.append(tipo);
    TKxDbGridColumn ordem;
    ordem.FieldName = QStringLiteral("ORDEM");
    ordem.Title = QStringLiteral("Ordem");
    ordem.Width = 70;
    ordem.Alignment = Qt::AlignRight;
    columns.append(ordem);
    kxdbgItens->Columns() = columns;
    kxdbgItens->ColumnsChanged();
    AtualizaPainel();
}

QString TFraProcessoItem::DescricaoTipo(const QString& key)
{
    const QString chave = key.trimmed();
    if (chave.isEmpty())
        return QString();
    if (!m_descricoes.contains(chave)) {
        // A type created since the last read: read them all again, once per unknown key.
        // The grid asks while it paints: a failed read must not leave here, and
        // the key is shown until a later paint reads the types.
        TListaNomeChave tipos;
        try {
            tipos = TOcorrenciaMap::ListaTipos();
        } catch (...) {
            return chave;
        }
        for (const TNomeChave& tipo : std::as_const(tipos))
            m_descricoes.insert(QString::number(tipo.Key), tipo.Nome);
        if (!m_descricoes.contains(chave))
            m_descricoes.insert(chave, QString());
    }
    return m_descricoes.value(chave);
}

void TFraProcessoItem::AtualizaPainel()
{
    const TDataSetState state = ds->State();
    pnlEdit->setEnabled(state == dsEdit || state == dsInsert);
}
