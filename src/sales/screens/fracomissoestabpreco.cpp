#include "fracomissoestabpreco.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxsql.h"

#include <QGridLayout>

namespace fracomissoestabpreco {

// The description of a code of a register; nothing for an empty or zero code.
QString Descricao(const QString& tabela, const QString& chave, const QVariant& codigo)
{
    const qint64 valor = codigo.isNull() ? 0 : codigo.toLongLong();
    if (valor == 0)
        return QString();
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT DESCRICAO FROM %1 WHERE %2 = :CODIGO").arg(tabela, chave),
                      {{QStringLiteral("CODIGO"), valor}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(0));
}

} // namespace fracomissoestabpreco

TFraComissoesTabPreco::TFraComissoesTabPreco(QWidget* owner) : TfraPadraoBusiness(owner)
{
    auto localiza = [this](const char* nome, const QString& caption, const QString& tabela, const QString& chave,
                           const QString& campo) {
        auto* l = new TKxLocateCode(pnlEdit);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(caption);
        l->LocateTable = tabela;
        l->SetLocateKeyField(chave);
        l->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
        l->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
        l->SetDataSource(ds);
        l->SetDataField(campo);
        return l;
    };
    FK_GRUPOPROD = localiza("FK_GRUPOPROD", QStringLiteral("Grupo de Produtos"), QStringLiteral("FATGRUPOPROD"),
                            QStringLiteral("PK_GRUPOPROD"), QStringLiteral("FK_GRUPOPROD"));
    FK_ATIVIDADEEMPRESA = localiza("FK_ATIVIDADEEMPRESA", QStringLiteral("Atividade"),
                                   QStringLiteral("ALLATIVIDADEEMPRESA"), QStringLiteral("PK_ATIVIDADEEMPRESA"),
                                   QStringLiteral("FK_ATIVIDADEEMPRESA"));
    PERCCOMISSAO = new TKxDBEdit(pnlEdit);
    PERCCOMISSAO->setObjectName(QStringLiteral("PERCCOMISSAO"));
    PERCCOMISSAO->SetCaption(QStringLiteral("Percentual"));
    PERCCOMISSAO->SetDataSource(ds);
    PERCCOMISSAO->SetDataField(QStringLiteral("PERCCOMISSAO"));

    auto* layout = new QGridLayout(pnlEdit);
    layout->setContentsMargins(8, 24, 8, 4);
    layout->addWidget(FK_GRUPOPROD, 0, 0);
    layout->addWidget(PERCCOMISSAO, 0, 1);
    layout->addWidget(FK_ATIVIDADEEMPRESA, 0, 2);
    layout->setColumnStretch(3, 1);

    ds->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFraComissoesTabPreco::~TFraComissoesTabPreco()
{
    ds->OnStateChange = nullptr;
}

void TFraComissoesTabPreco::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    QVector<TKxDbGridColumn> columns(3);
    columns[0].FieldName = QStringLiteral("FK_GRUPOPROD");
    columns[0].Title = QStringLiteral("Grupo de Produtos");
    columns[0].Width = 220;
    columns[1].FieldName = QStringLiteral("PERCCOMISSAO");
    columns[1].Title = QStringLiteral("Percentual");
    columns[1].Width = 90;
    columns[1].Alignment = Qt::AlignRight;
    columns[2].FieldName = QStringLiteral("FK_ATIVIDADEEMPRESA");
    columns[2].Title = QStringLiteral("Atividade");
    columns[2].Width = 220;
    kxdbgItens->Columns() = columns;
    kxdbgItens->ColumnsChanged();
    // Codes show as the group's and the activity's description.
    kxdbgItens->OnBeforeMask = [this](TKxField* field, QColor&, QString& texto, bool, const TKxDbGridColumn&) {
        const int linha = kxdbgItens->MaskRow();
        if (linha < 0)
            return;
        const QVariant codigo = field->DataSet()->ValueAt(linha, field->Index());
        auto descricao = [this, &codigo](const QString& tabela, const QString& chave) {
            const QString nome = tabela + QLatin1Char(':') + codigo.toString();
            auto achado = m_descricoes.constFind(nome);
            if (achado == m_descricoes.constEnd())
                achado = m_descricoes.insert(nome, fracomissoestabpreco::Descricao(tabela, chave, codigo));
            return *achado;
        };
        if (field->FieldName().compare(QLatin1String("FK_GRUPOPROD"), Qt::CaseInsensitive) == 0)
            texto = descricao(QStringLiteral("FATGRUPOPROD"), QStringLiteral("PK_GRUPOPROD"));
        else if (field->FieldName().compare(QLatin1String("FK_ATIVIDADEEMPRESA"), Qt::CaseInsensitive) == 0)
            texto = descricao(QStringLiteral("ALLATIVIDADEEMPRESA"), QStringLiteral("PK_ATIVIDADEEMPRESA"));
    };
    AtualizaPainel();
}

void TFraComissoesTabPreco::AtualizaPainel()
{
    // A code typed in may be new to the cache.
    m_descricoes.clear();
    const TDataSetState state = ds->State();
    pnlEdit->setEnabled(state == dsEdit || state == dsInsert);
}
