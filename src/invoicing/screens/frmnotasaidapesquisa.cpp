#include "frmnotasaidapesquisa.h"

#include "notasaidafacade.h"

#include "environmentpesist.h"
#include "kxchecklist.h"
#include "lookupform.h"
#include "sqlcomando.h"

#include <QVBoxLayout>

namespace frmnotasaidapesquisa {

struct TCaixaStatus {
    const char* legenda;
    const char* nome;  // the stored setting; none for "Aguard. Faturamento"
    QVector<int> codigos;
};

const QVector<TCaixaStatus>& Caixas()
{
    static const QVector<TCaixaStatus> caixas{
        {"Em Aberto", "StatusAberto", {1, 9}},
        {"Faturada", "StatusFaturada", {2, 3, 5, 6, 7, 8, 11, 12}},
        {"Cancelada", "StatusCancelada", {4, 10}},
        {"Aguard. Faturamento", nullptr, {9}},
    };
    return caixas;
}

} // namespace frmnotasaidapesquisa

TNotaSaidaPesquisa::TNotaSaidaPesquisa(QWidget* parent) : QGroupBox(QStringLiteral(" Somente status "), parent)
{
    setObjectName(QStringLiteral("grpStatus"));
    cbStatus = new TKxCheckList(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->setFlow(QListView::LeftToRight);
    cbStatus->setWrapping(true);
    cbStatus->setMaximumHeight(48);
    for (const auto& caixa : frmnotasaidapesquisa::Caixas())
        cbStatus->AddItem(QString::fromLatin1(caixa.legenda));
    (new QVBoxLayout(this))->addWidget(cbStatus);
}

TNotaSaidaPesquisa::~TNotaSaidaPesquisa() = default;

QString TNotaSaidaPesquisa::CondicaoStatus(const QVector<bool>& marcados)
{
    QStringList clausulas;
    const auto& caixas = frmnotasaidapesquisa::Caixas();
    for (int i = 0; i < caixas.size() && i < marcados.size(); ++i) {
        if (!marcados[i])
            continue;
        QStringList codigos;
        for (int codigo : caixas[i].codigos)
            codigos << QStringLiteral("'%1'").arg(codigo);
        clausulas << QStringLiteral("ns.fk_notaSaidaStatus in (") + codigos.join(QLatin1Char(',')) +
                         QLatin1Char(')');
    }
    return clausulas.isEmpty() ? QString() : QStringLiteral(" AND (") + clausulas.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString TNotaSaidaPesquisa::CondicaoStatus() const
{
    QVector<bool> marcados;
    for (int i = 0; i < cbStatus->count(); ++i)
        marcados << cbStatus->Checked(i);
    return CondicaoStatus(marcados);
}

void TNotaSaidaPesquisa::Carrega(const TEnvironmentPesist* ambiente)
{
    if (!ambiente)
        return;
    const auto& caixas = frmnotasaidapesquisa::Caixas();
    for (int i = 0; i < caixas.size() && i < cbStatus->count(); ++i) {
        if (!caixas[i].nome)
            continue;
        const QVariant valor = ambiente->ReadValue(QString::fromLatin1(caixas[i].nome));
        if (!valor.isNull())
            cbStatus->SetChecked(i, valor.toBool());
    }
}

void TNotaSaidaPesquisa::Salva(TEnvironmentPesist* ambiente) const
{
    if (!ambiente)
        return;
    const auto& caixas = frmnotasaidapesquisa::Caixas();
    for (int i = 0; i < caixas.size() && i < cbStatus->count(); ++i) {
        if (caixas[i].nome)
            ambiente->SetValue(QString::fromLatin1(caixas[i].nome), QStringLiteral("Boolean"), cbStatus->Checked(i));
    }
    ambiente->Save();
}

void TNotaSaidaPesquisa::MontaPesquisa(TLookUpForm* busca) const
{
    TSqlComando sql = TNotaSaidaFacade::SqlPesquisa();
    // The status codes are the screen's own constants, never typed text.
    const QString condicao = CondicaoStatus();
    const int ordem = sql.Sql.lastIndexOf(QStringLiteral(" ORDER BY "));
    if (ordem >= 0)
        sql.Sql.insert(ordem, condicao);
    else
        sql.Sql += condicao;
    busca->SetSQL({sql.Sql});
    for (auto it = sql.Params.constBegin(); it != sql.Params.constEnd(); ++it) {
        TKxSearchParam& parametro = busca->Parameters().ParamByName(it.key());
        parametro.DataType = it.value().typeId() == QMetaType::QString ? ftString : ftLargeint;
        parametro.Value = it.value();
    }
    busca->ColumnsCaptions = {};
}
