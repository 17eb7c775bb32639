#include "fradespesaaproprateio.h"

#include "despesa.h"
#include "despesaaproprateio.h"
#include "despesahandle.h"
#include "kxdatasource.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "runtimesession.h"
#include "session.h"
#include "empresa.h"
#include "kxsql.h"

#include <QGridLayout>
#include <QLineEdit>

namespace fradespesaaproprateio {

void Aviso(const QString& texto)
{
    CaixaMensagem(texto, QStringLiteral("Atenção"), MB_ICONEXCLAMATION, MB_OK);
}

TKxDecimal Parse(const QString& texto)
{
    QString limpo = texto.trimmed();
    limpo.remove(QLatin1Char('.'));
    limpo.replace(QLatin1Char(','), QLatin1Char('.'));
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(limpo, &valor))
        return TKxDecimal();
    return valor;
}

}  // namespace fradespesaaproprateio

TFraDespesaApropRateio::TFraDespesaApropRateio(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraDespesaApropRateio"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_APROPFINAN"), QStringLiteral("Apropriação"), 140),
                             coluna(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Centro de Custo"), 140),
                             coluna(QStringLiteral("VALORRATEIO"), QStringLiteral("Valor (R$)"), 100)};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setFixedHeight(110);
    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(4, 20, 4, 4);
    grade->setVerticalSpacing(20);
    lcApropFinan = new TKxLocateCode(pnlEdit);
    lcApropFinan->setObjectName(QStringLiteral("lcApropFinan"));
    lcApropFinan->SetCaption(QStringLiteral("Apropriação"));
    lcApropFinan->LocateTable = QStringLiteral("FinApropFinan");
    lcApropFinan->SetLocateKeyField(QStringLiteral("pk_ApropFinan"));
    lcApropFinan->SetLocateSearchFields(QStringLiteral("descricao"));
    lcApropFinan->SetLocateDisplayField(QStringLiteral("descricao"));
    lcApropFinan->SetDataSource(ds);
    lcApropFinan->SetDataField(QStringLiteral("FK_APROPFINAN"));
    lcCentroCusto = new TKxLocateCode(pnlEdit);
    lcCentroCusto->setObjectName(QStringLiteral("lcCentroCusto"));
    lcCentroCusto->SetCaption(QStringLiteral("Centro de Custo"));
    lcCentroCusto->LocateTable = QStringLiteral("VIEWAPROP_EM_CCUSTO");
    lcCentroCusto->SetLocateKeyField(QStringLiteral("pk_centrocusto"));
    lcCentroCusto->SetLocateSearchFields(QStringLiteral("DESCRICAO_CUSTO"));
    lcCentroCusto->SetLocateDisplayField(QStringLiteral("DESCRICAO_CUSTO"));
    lcCentroCusto->SetDataSource(ds);
    lcCentroCusto->SetDataField(QStringLiteral("FK_CENTROCUSTO"));
    lcCentroCusto->BeforeSearch = [this](QObject*) {
        // Only cost centres of the chosen appropriation, in the company or its head office.
        const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
        const QVector<kxsql::TRow> matriz = kxsql::Select(
            GetDefaultConnection(), QStringLiteral("SELECT FK_MATRIZ FROM ALLEMPRESAS WHERE PK_EMPRESAS = :E"),
            {{QStringLiteral("E"), empresa}});
        const qint64 sede = matriz.isEmpty() ? 0 : kxsql::Key(matriz.first().value(0));
        const qint64 apropriacao =
            ds->DataSet() && ds->DataSet()->Active() ? ds->DataSet()->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsLargeInt() : 0;
        lcCentroCusto->SetLocateWhere(QStringLiteral("FK_Empresas in (%1,%2) AND PK_APROPFINAN = %3")
                                          .arg(empresa)
                                          .arg(sede)
                                          .arg(apropriacao));
    };
    edtPercRateio = new QLineEdit(pnlEdit);
    edtPercRateio->setObjectName(QStringLiteral("edtPercRateio"));
    edtPercRateio->setPlaceholderText(QStringLiteral("% Rateio"));
    edtPercRateio->setToolTip(QStringLiteral("% Rateio"));
    edtValorRateio = new TKxDBEdit(pnlEdit);
    edtValorRateio->setObjectName(QStringLiteral("edtValorRateio"));
    edtValorRateio->SetCaption(QStringLiteral("Valor Rateio"));
    edtValorRateio->SetDataSource(ds);
    edtValorRateio->SetDataField(QStringLiteral("VALORRATEIO"));
    grade->addWidget(lcApropFinan, 0, 0);
    grade->addWidget(lcCentroCusto, 0, 1);
    grade->addWidget(edtPercRateio, 1, 0);
    grade->addWidget(edtValorRateio, 1, 1);
    connect(edtPercRateio, &QLineEdit::editingFinished, this, [this] { edtPercRateioExit(); });
    ds->OnStateChange = [this](TKxDataSource*) {
        const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
        pnlEdit->setEnabled(editando);
    };
    ds->OnDataChange = [this](TKxDataSource*, TKxField*) { MostraPercentual(); };
    pnlEdit->setEnabled(false);
}

TFraDespesaApropRateio::~TFraDespesaApropRateio()
{
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
}

TKxDecimal TFraDespesaApropRateio::ValorDespesa() const
{
    return m_despesa && m_despesa->Active() ? m_despesa->GetFieldAsCurrency(TDespesa::Valor) : TKxDecimal();
}

void TFraDespesaApropRateio::MostraPercentual()
{
    if (!ds->DataSet() || !ds->DataSet()->Active() || ds->DataSet()->IsEmpty())
        return;
    const TKxDecimal rateio = ds->DataSet()->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD();
    const TKxDecimal valor = ValorDespesa();
    if (rateio.Sign() == 0 || valor.Sign() == 0) {
        if (pnlEdit->isEnabled() && isVisible())
            edtPercRateio->setFocus();
        return;
    }
    const double percentual = rateio.ToDouble() / valor.ToDouble() * 100.0;
    QString texto = QString::number(percentual, 'f', 4);
    while (texto.contains(QLatin1Char('.')) && (texto.endsWith(QLatin1Char('0')) || texto.endsWith(QLatin1Char('.'))))
        texto.chop(1);
    edtPercRateio->setText(texto.replace(QLatin1Char('.'), QLatin1Char(',')));
}

void TFraDespesaApropRateio::edtPercRateioExit()
{
    TKxClientDataSet* dados = ds->DataSet();
    if (!dados || (dados->State() != dsEdit && dados->State() != dsInsert))
        return;
    const TKxDecimal percentual = fradespesaaproprateio::Parse(edtPercRateio->text());
    if (percentual.Sign() == 0) {
        edtValorRateio->setFocus();
        return;
    }
    const double valor = ValorDespesa().ToDouble() * percentual.ToDouble() / 100.0;
    dados->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(TKxDecimal::FromDouble(valor, 2));
}

bool TFraDespesaApropRateio::ValidaCabecalho()
{
    using fradespesaaproprateio::Aviso;
    if (!m_despesa || !m_despesa->Active() || m_despesa->IsFieldNull(TDespesa::pk_Despesa)) {
        Aviso(QStringLiteral("Erro no sistema. Reinicie o programa e tente novamente!"));
        return false;
    }
    if (m_despesa->IsFieldNull(TDespesa::Data)) {
        Aviso(QStringLiteral("Insira a data da Despesa!"));
        return false;
    }
    if (m_despesa->GetFieldAsInteger(TDespesa::fk_CliFor) == 0) {
        Aviso(QStringLiteral("Selecione a despesa!"));
        return false;
    }
    if (m_despesa->GetFieldAsCurrency(TDespesa::Valor).Sign() == 0) {
        Aviso(QStringLiteral("Digite o Valor da Despesa!"));
        return false;
    }
    return true;
}

void TFraDespesaApropRateio::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    using fradespesaaproprateio::Aviso;
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        trap = ValidaCabecalho();
        if (trap)
            m_restante = TDespesaHandle::ValorRestanteRateio(m_despesa);
        break;
    case kxNavGravar: {
        TKxClientDataSet* dados = ds->DataSet();
        if (dados->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsLargeInt() == 0) {
            Aviso(QStringLiteral("Deve ser selecionada uma Apropriação!"));
            lcApropFinan->setFocus();
            trap = false;
        } else if (dados->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD().Sign() <= 0) {
            Aviso(QStringLiteral("Valor inválido!"));
            edtValorRateio->setEnabled(true);
            edtValorRateio->setFocus();
            trap = false;
        }
        break;
    }
    default:
        break;
    }
}

void TFraDespesaApropRateio::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    if (operation == kxNavNovo) {
        TKxClientDataSet* dados = ds->DataSet();
        if (dados->State() == dsInsert)
            dados->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(m_restante);
        MostraPercentual();
        lcApropFinan->setFocus();
    }
}
