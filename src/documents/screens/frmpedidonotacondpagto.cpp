#include "frmpedidonotacondpagto.h"

#include "colunacalculadadelegate.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "pedidonota.h"
#include "pedidonotacondpagto.h"
#include "prefcomercial.h"
#include "runtimesession.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace frmpedidonotacondpagto {

const QString kMascara = QStringLiteral("0,.00");

TKxDBEdit* Edit(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(legenda);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    return edit;
}

QLineEdit* Resumo(QWidget* pai, QGridLayout* grade, int coluna, const char* nome, const QString& legenda)
{
    auto* edit = new QLineEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->setEnabled(false);
    edit->setAlignment(Qt::AlignRight);
    grade->addWidget(new QLabel(legenda, pai), 0, coluna);
    grade->addWidget(edit, 1, coluna);
    return edit;
}

} // namespace frmpedidonotacondpagto

TfrmPedidoNotaCondPagto::TfrmPedidoNotaCondPagto(TPedidoNota* documento, TKxDataSet* cabecalho, QWidget* parent)
    : QDialog(parent), m_documento(documento)
{
    using namespace frmpedidonotacondpagto;
    setObjectName(QStringLiteral("frmPedidoNotaCondPagto"));
    setWindowTitle(QStringLiteral("Pagamentos "));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);

    ds = new TKxDataSource(this);
    ds->setObjectName(QStringLiteral("ds"));
    ds->AutoEdit = false;
    ds->SetDataSet(Parcelas() ? Parcelas()->GetInternalDataSet() : nullptr);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };

    ToolNavigator = new TKxToolNavigator(this);
    ToolNavigator->setObjectName(QStringLiteral("ToolNavigator"));
    ToolNavigator->SetShowNavigator(true);
    ToolNavigator->SetDataSetDBMestre(cabecalho);
    ToolNavigator->SetDataSet(ds->DataSet());
    ToolNavigator->OnBeforeManagerRec = [this](int operation, bool& trap) {
        ToolNavigatorBeforeManagerRec(operation, trap);
    };
    ToolNavigator->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        ToolNavigatorAfterManagerRec(operation, erroTrans);
    };
    layout->addWidget(ToolNavigator);

    kxdbgItens = new TKxDbGrid(this);
    kxdbgItens->setObjectName(QStringLiteral("kxdbgItens"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kxdbgItens->SetDataSource(ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("DATAPAGTO"), QStringLiteral("Data Pagto."), 90),
                             coluna(QStringLiteral("PERCENTUAL"), QStringLiteral("Percentual"), 90),
                             coluna(QStringLiteral("VALOR"), QStringLiteral("Vlr. Parcela"), 110)};
    kxdbgItens->ColumnsChanged();
    // The instalment's value: its own, else its share of the financial total.
    kxdbgItens->setItemDelegateForColumn(
        2, new TColunaCalculadaDelegate(kxdbgItens, [this](TKxClientDataSet* dados, int linha) {
            TKxDecimal valorLinha;
            TKxDecimal percentual;
            TKxDecimal::TryParse(TColunaCalculadaDelegate::Valor(dados, linha, QStringLiteral("VALOR")), &valorLinha);
            TKxDecimal::TryParse(TColunaCalculadaDelegate::Valor(dados, linha, QStringLiteral("PERCENTUAL")),
                                 &percentual);
            if (valorLinha.IsZero() && m_documento)
                valorLinha = (percentual * m_documento->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro))
                                 .Dividido(TKxDecimal::FromInt(100), 10);
            return KxFormatDecimal(RoundValue(valorLinha));
        }));
    layout->addWidget(kxdbgItens, 1);

    pnlEdit = new QGroupBox(this);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* edicao = new QHBoxLayout(pnlEdit);
    DATAPAGTO = Edit(pnlEdit, "DATAPAGTO", QStringLiteral("Data Pagamento"), ds, "DATAPAGTO");
    PERCENTUAL = Edit(pnlEdit, "PERCENTUAL", QStringLiteral("Percentual"), ds, "PERCENTUAL");
    valor = Edit(pnlEdit, "valor", QStringLiteral("Valor"), ds, "VALOR");
    edicao->addWidget(DATAPAGTO);
    edicao->addWidget(PERCENTUAL);
    edicao->addWidget(valor);
    PERCENTUAL->OnExit = [this](QWidget*) { PERCENTUALExit(); };
    valor->OnExit = [this](QWidget*) { valorExit(); };
    pnlEdit->setEnabled(false);
    layout->addWidget(pnlEdit);

    auto* resumo = new QWidget(this);
    auto* grade = new QGridLayout(resumo);
    pagamentoTotal = Resumo(resumo, grade, 0, "pagamentoTotal", QStringLiteral("Pagamento Total "));
    pagtoTotal = Resumo(resumo, grade, 1, "pagtoTotal", QStringLiteral("Total Programado "));
    percTotal = Resumo(resumo, grade, 2, "percTotal", QStringLiteral("% "));
    layout->addWidget(resumo);

    AtualizaTotais();
}

TfrmPedidoNotaCondPagto::~TfrmPedidoNotaCondPagto()
{
    ToolNavigator->OnBeforeManagerRec = nullptr;
    ToolNavigator->OnAfterManagerRec = nullptr;
    ds->OnStateChange = nullptr;
}

void TfrmPedidoNotaCondPagto::EditaPagamentoCustomizado(TKxDataSet* cabecalho, TPedidoNota* documento)
{
    TfrmPedidoNotaCondPagto dialogo(documento, cabecalho);
    dialogo.exec();
}

TPedidoNotaCondPagto* TfrmPedidoNotaCondPagto::Parcelas() const
{
    return m_documento ? m_documento->GetCondPagtoCustom() : nullptr;
}

void TfrmPedidoNotaCondPagto::AtualizaTotais()
{
    TPedidoNotaCondPagto* parcelas = Parcelas();
    m_valorTotal = m_documento ? m_documento->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro) : TKxDecimal();
    TKxDecimal lancado(0, 4);
    TKxDecimal percentual(0, 4);
    if (parcelas && parcelas->Active()) {
        parcelas->PushBookmark();
        try {
            for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
                lancado += parcelas->GetValorParcela();
                percentual += parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::percentual);
            }
        } catch (...) {
            parcelas->PopBookmark();
            throw;
        }
        parcelas->PopBookmark();
    }
    m_valorTotalLancado = RoundByMask(frmpedidonotacondpagto::kMascara, lancado);
    m_percentualLancado = percentual;
    EscreveResumo();
}

void TfrmPedidoNotaCondPagto::EscreveResumo()
{
    pagamentoTotal->setText(KxFormatDecimal(RoundValue(m_valorTotal)));
    pagtoTotal->setText(KxFormatDecimal(RoundValue(m_valorTotalLancado)));
    percTotal->setText(KxFormatDecimal(RoundValue(m_percentualLancado)));
}

bool TfrmPedidoNotaCondPagto::PodeFechar()
{
    const TKxDecimal percentual = RoundByMask(frmpedidonotacondpagto::kMascara, m_percentualLancado);
    if (percentual == TKxDecimal::FromInt(100) || percentual.IsZero())
        return true;
    TKxDecimal tolerancia;
    if (TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa())
        tolerancia = empresa->GetPrefComercial()->GetFieldAsDecimal(TPrefComercial::ToleranciaCondCustom);
    if (m_valorTotal + tolerancia >= m_valorTotalLancado)
        return true;
    Mensagem(QString::fromUtf8("Existe Diferença no Total do rateio das parcelas."));
    return false;
}

void TfrmPedidoNotaCondPagto::PERCENTUALExit()
{
    TPedidoNotaCondPagto* parcelas = Parcelas();
    if (!parcelas || !parcelas->IsEditing())
        return;
    const TKxDecimal percentual = parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::percentual);
    if (m_valorTotal > TKxDecimal())
        parcelas->SetFieldMoney(TPedidoNotaCondPagto::valor,
                                RoundByMask(frmpedidonotacondpagto::kMascara,
                                            percentual * m_valorTotal.Dividido(TKxDecimal::FromInt(100), 10)));
    if (percentual > TKxDecimal()) {
        if (percentual > TKxDecimal::FromInt(100)) {
            Mensagem(QString::fromUtf8("Percentual inválido !"));
            PERCENTUAL->setFocus();
        }
        valor->setEnabled(false);
    } else {
        valor->setEnabled(true);
        PERCENTUAL->setEnabled(false);
        valor->setFocus();
    }
}

void TfrmPedidoNotaCondPagto::valorExit()
{
    TPedidoNotaCondPagto* parcelas = Parcelas();
    if (!parcelas || !parcelas->IsEditing())
        return;
    const TKxDecimal valorParcela = parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor);
    if (m_valorTotal > TKxDecimal())
        parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual,
                                  (valorParcela * TKxDecimal::FromInt(100)).Dividido(m_valorTotal, 4));
    if (valorParcela > TKxDecimal()) {
        PERCENTUAL->setEnabled(false);
    } else {
        PERCENTUAL->setEnabled(true);
        valor->setEnabled(false);
        PERCENTUAL->setFocus();
    }
}

void TfrmPedidoNotaCondPagto::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavDeletar) {
        trap = ConfirmaExclusao();
        return;
    }
    if (operation == kxNavGravar) {
        TPedidoNotaCondPagto* parcelas = Parcelas();
        const QDate data = parcelas ? parcelas->GetFieldAsDateTime(TPedidoNotaCondPagto::datapagto).date() : QDate();
        if (!data.isValid() || data < QDate::currentDate()) {
            Mensagem(QStringLiteral("Data de Pagamento Invalida."));
            trap = false;
        }
    }
}

void TfrmPedidoNotaCondPagto::ToolNavigatorAfterManagerRec(int operation, bool)
{
    if (operation == kxNavDeletar || operation == kxNavGravar)
        AtualizaTotais();
}

void TfrmPedidoNotaCondPagto::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando);
    if (editando) {
        PERCENTUAL->setEnabled(true);
        valor->setEnabled(true);
        if (DATAPAGTO->isVisible())
            DATAPAGTO->setFocus();
    }
}

void TfrmPedidoNotaCondPagto::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

void TfrmPedidoNotaCondPagto::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2) {
        ToolNavigator->ButtonClick(nbNovo);
        return;
    }
    if (event->key() == Qt::Key_F5) {
        ToolNavigator->ButtonClick(nbGravar);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPedidoNotaCondPagto::done(int r)
{
    if (!PodeFechar())
        return;
    QDialog::done(r);
}
