#include "frmetiquetaimpfaturamentonnf.h"

#include "etiquetadata.h"
#include "etiquetagrade.h"
#include "etiquetaimpressaohandle.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "runtimesession.h"
#include "erpinfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmetiquetafaturamento {

const QString kMarcarTodosFat = QStringLiteral("&Marcar todos");
const QString kFormatoDataFat = QStringLiteral("dd/MM/yyyy");

void ProtegidoFat(const std::function<void()>& passo)
{
    KxProtege([&] {
        passo();
    });
}

QDate DataDe(const TKxEdit* edit)
{
    return QDate::fromString(edit->text().trimmed(), kFormatoDataFat);
}

qint64 NumeroDe(const QLineEdit* edit)
{
    return edit->text().trimmed().toLongLong();
}

}  // namespace frmetiquetafaturamento

using namespace frmetiquetafaturamento;

TFrmEtiquetaImpFaturamentoNNF::TFrmEtiquetaImpFaturamentoNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TEtiquetaImpressaoHandle>())
{
    setObjectName(QStringLiteral("FrmEtiquetaImpFaturamentoNNF"));
    setWindowTitle(QStringLiteral("Impressão de Etiqueta para Faturamento"));
    resize(760, 520);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Seleção"));
    m_dsDados = new TKxDataSource(this);

    auto* form = new QFormLayout;
    cbTipoEtiqueta = new QComboBox(tsBegin);
    form->addRow(QStringLiteral("Tipo de Etiqueta"), cbTipoEtiqueta);
    edtNotaInicial = new QLineEdit(tsBegin);
    edtNotaFinal = new QLineEdit(tsBegin);
    form->addRow(QStringLiteral("Nota Inicial"), edtNotaInicial);
    form->addRow(QStringLiteral("Nota Final"), edtNotaFinal);
    const QDate hoje = QDate::currentDate();
    const auto data = [this, form, &hoje](const QString& rotulo, TKxEdit*& edit, QDateEdit*& picker) {
        auto* linha = new QHBoxLayout;
        edit = new TKxEdit(tsBegin);
        edit->SetMascara(QStringLiteral("99/99/9999"));
        edit->setMaximumWidth(100);
        picker = new QDateEdit(hoje, tsBegin);
        picker->setDisplayFormat(kFormatoDataFat);
        picker->setCalendarPopup(true);
        linha->addWidget(edit);
        linha->addWidget(picker);
        linha->addStretch(1);
        form->addRow(rotulo, linha);
        connect(picker, &QDateEdit::dateChanged, this, [edit](const QDate& d) { edit->setText(d.toString(kFormatoDataFat)); });
    };
    data(QStringLiteral("Data Emissão Inicial"), edtDataInicial, dtpDataInicial);
    data(QStringLiteral("Data Emissão Final"), edtDataFinal, dtpDataFinal);
    ckbPorCliente = new QCheckBox(QStringLiteral("Imprime uma etiqueta por cliente."), tsBegin);
    ckbPorCliente->setToolTip(
        QStringLiteral("Existe varias notas para um mesmo cliente, informe se imprime varias etiquetas."));
    form->addRow(ckbPorCliente);
    seCopias = new QSpinBox(tsBegin);
    seCopias->setRange(1, 99);
    form->addRow(QStringLiteral("Nº Copias"), seCopias);
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    inicio->addLayout(form);
    inicio->addStretch(1);

    tsDados = new QWidget(Pages);
    tsDados->setObjectName(QStringLiteral("tsDados"));
    Pages->addTab(tsDados, QStringLiteral("Dados"));
    auto* dados = new QVBoxLayout(tsDados);
    dbgDados = new TKxDbGrid(tsDados);
    dados->addWidget(dbgDados);
    auto* botoes = new QHBoxLayout;
    btnMarcar = new QPushButton(kMarcarTodosFat, tsDados);
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir Etiquetas"), tsDados);
    botoes->addWidget(btnMarcar);
    botoes->addStretch(1);
    botoes->addWidget(btnImprimir);
    dados->addLayout(botoes);
    SetPaginas({tsBegin, tsDados});

    connect(edtNotaInicial, &QLineEdit::editingFinished, this, [this] { NotaExit(edtNotaInicial); });
    for (QLineEdit* e : {static_cast<QLineEdit*>(edtNotaFinal), static_cast<QLineEdit*>(edtDataInicial),
                         static_cast<QLineEdit*>(edtDataFinal)})
        connect(e, &QLineEdit::editingFinished, this, [this] { NotaExit(edtNotaFinal); });
    connect(btnMarcar, &QPushButton::clicked, this, [this] { ProtegidoFat([this] { btnMarcarClick(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ProtegidoFat([this] { btnImprimirClick(); }); });
}

TFrmEtiquetaImpFaturamentoNNF::~TFrmEtiquetaImpFaturamentoNNF()
{
    m_dsDados->SetDataSet(nullptr);
}

void TFrmEtiquetaImpFaturamentoNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    cbTipoEtiqueta->clear();
    std::unique_ptr<TKxDataSet> lista = TEtiquetaDataFacade::ListConfigs(TEtiquetaData::Prefixo + "01", false);
    for (lista->First(); !lista->Eof(); lista->Next())
        cbTipoEtiqueta->addItem(lista->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(),
                                lista->FieldByName(QStringLiteral("PK_CONFIG"))->AsString().trimmed());
    cbTipoEtiqueta->setCurrentIndex(-1);
}

void TFrmEtiquetaImpFaturamentoNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
}

QString TFrmEtiquetaImpFaturamentoNNF::ChaveConfig() const
{
    return cbTipoEtiqueta->currentData().toString();
}

void TFrmEtiquetaImpFaturamentoNNF::NotaExit(QLineEdit* edit)
{
    // Six digits; a text that is no number becomes zero.
    edit->setText(QStringLiteral("%1").arg(NumeroDe(edit), 6, 10, QLatin1Char('0')));
}

bool TFrmEtiquetaImpFaturamentoNNF::ValidaSelecao()
{
    const auto falha = [](const QString& texto, QWidget* controle) {
        Mensagem(texto);
        controle->setFocus();
        return false;
    };
    const qint64 inicial = NumeroDe(edtNotaInicial);
    const qint64 final = NumeroDe(edtNotaFinal);
    const QDate dataIni = DataDe(edtDataInicial);
    const QDate dataFim = DataDe(edtDataFinal);
    if (ChaveConfig().isEmpty())
        return falha(QStringLiteral("Informe o tipo de etiqueta."), cbTipoEtiqueta);
    if (final != 0 && inicial == 0)
        return falha(QStringLiteral("Informe a Nota Inicial."), edtNotaInicial);
    if (final < inicial)
        return falha(QStringLiteral("Nota Final não pode ser menor que Nota Inicial."), edtNotaFinal);
    if (dataIni.isValid() && !dataFim.isValid())
        return falha(QStringLiteral("Informe a data Final."), edtNotaInicial);
    if (dataFim.isValid() && !dataIni.isValid())
        return falha(QStringLiteral("Informe a data Inicial."), edtNotaInicial);
    if (dataIni.isValid() && dataFim < dataIni)
        return falha(QStringLiteral("Data final menor que data inicial !!!"), edtDataFinal);
    return true;
}

bool TFrmEtiquetaImpFaturamentoNNF::PodeAvancar(QWidget* nextPage)
{
    return nextPage != tsDados || ValidaSelecao();
}

void TFrmEtiquetaImpFaturamentoNNF::PaginaExibida(QWidget* sheet)
{
    if (m_ativado && sheet == tsDados)
        ProtegidoFat([this] { tsDadosShow(); });
}

void TFrmEtiquetaImpFaturamentoNNF::tsDadosShow()
{
    btnMarcar->setText(kMarcarTodosFat);
    m_dsDados->SetDataSet(nullptr);
    const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    const QString inicial = edtNotaInicial->text().trimmed();
    const QString final = edtNotaFinal->text().trimmed();
    if (ckbPorCliente->isChecked())
        m_handle->AbreCliForFaturamento(inicial, final, empresa, DataDe(edtDataInicial), DataDe(edtDataFinal),
                                        ChaveConfig());
    else
        m_handle->AbreNotas(inicial, final, empresa, DataDe(edtDataInicial), DataDe(edtDataFinal), ChaveConfig());
    m_handle->LigaDataSource(m_dsDados);
    dbgDados->SetDataSource(m_dsDados);
    etiquetagrade::MontaColunas(dbgDados, m_handle->Consulta(), 200, false);
}

void TFrmEtiquetaImpFaturamentoNNF::MarcaLinhas()
{
    // The grid's ticks become the rows' print marks.
    etiquetagrade::MarcaLinhas(dbgDados, m_handle->Consulta());
}

void TFrmEtiquetaImpFaturamentoNNF::btnMarcarClick()
{
    etiquetagrade::AlternaTodos(btnMarcar, kMarcarTodosFat, dbgDados, m_handle->Consulta());
}

void TFrmEtiquetaImpFaturamentoNNF::btnImprimirClick()
{
    MarcaLinhas();
    m_handle->Imprime(seCopias->value(), ChaveConfig());
}

TFrmEtiquetaImpFaturamentoContServicoNNF::TFrmEtiquetaImpFaturamentoContServicoNNF(QWidget* parent)
    : TFrmEtiquetaImpFaturamentoNNF(parent)
{
    setObjectName(QStringLiteral("FrmEtiquetaImpFaturamentoContServicoNNF"));
    setWindowTitle(QStringLiteral("Impressão de Etiqueta para Faturamento Contrato Locação"));
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Seleção de Dados"));
    // One label per note: the per-client choice stays hidden and off.
    ckbPorCliente->setChecked(false);
    ckbPorCliente->hide();
}
