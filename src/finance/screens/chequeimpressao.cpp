#include "chequeimpressao.h"

#include "dlgselprinter.h"
#include "printcheque.h"

#include "fincampos.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdateutils.h"
#include "kxedit.h"
#include "kxmessagesink.h"
#include "kxnumberutils.h"
#include "kxprintertext.h"
#include "kxrounding.h"
#include "kxsql.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace chequeimpressao {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

bool ComecaComCom(const QString& nome)
{
    return nome.startsWith(QLatin1String("COM"), Qt::CaseInsensitive);
}

} // namespace chequeimpressao

TChequeImpressao::TChequeImpressao(QWidget* parent) : TFormPadraoGeral(parent)
{
    using chequeimpressao::U;
    setObjectName(QStringLiteral("ChequeImpressao"));
    SetCaption(U("Impressão de Cheque"));
    resize(620, 420);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbImpressora = new QComboBox(this);
    cbImpressora->setObjectName(QStringLiteral("cbImpressora"));
    form->addRow(QStringLiteral("Impressora"), cbImpressora);
    FK_CONTACORRENTE = new QLineEdit(this);
    FK_CONTACORRENTE->setObjectName(QStringLiteral("FK_CONTACORRENTE"));
    FK_CONTACORRENTE->setReadOnly(true);
    form->addRow(QStringLiteral("Conta Corrente"), FK_CONTACORRENTE);
    NUMCHEQUE = new QLineEdit(this);
    NUMCHEQUE->setObjectName(QStringLiteral("NUMCHEQUE"));
    NUMCHEQUE->setMaxLength(20);
    form->addRow(U("Número do Cheque"), NUMCHEQUE);
    auto* data = new QWidget(this);
    auto* linhaData = new QHBoxLayout(data);
    linhaData->setContentsMargins(0, 0, 0, 0);
    DATAEMISSAO = new TKxEdit(data);
    DATAEMISSAO->setObjectName(QStringLiteral("DATAEMISSAO"));
    DATAEMISSAO->SetMascara(QStringLiteral("!99/99/9999;1; "));
    DATAEMISSAO->setMaxLength(10);
    DATAEMISSAO->setMinimumWidth(DATAEMISSAO->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    dtpDataEmissao = new QDateEdit(data);
    dtpDataEmissao->setObjectName(QStringLiteral("dtpDataEmissao"));
    dtpDataEmissao->setCalendarPopup(true);
    dtpDataEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    linhaData->addWidget(DATAEMISSAO);
    linhaData->addWidget(dtpDataEmissao);
    form->addRow(U("Data Emissão"), data);
    FAVORECIDO = new QLineEdit(this);
    FAVORECIDO->setObjectName(QStringLiteral("FAVORECIDO"));
    FAVORECIDO->setMaxLength(60);
    form->addRow(QStringLiteral("Favorecido"), FAVORECIDO);
    layout->addLayout(form);

    auto* grupo = new QGroupBox(QStringLiteral(" Nominal ao "), this);
    auto* radios = new QHBoxLayout(grupo);
    rgNominal = new QButtonGroup(this);
    rbNominal0 = new QRadioButton(QStringLiteral("Fornecedor"), grupo);
    rbNominal1 = new QRadioButton(QStringLiteral("Banco"), grupo);
    rgNominal->addButton(rbNominal0, 0);
    rgNominal->addButton(rbNominal1, 1);
    radios->addWidget(rbNominal0);
    radios->addWidget(rbNominal1);
    layout->addWidget(grupo);

    auto* previa = new QGroupBox(this);
    auto* v = new QVBoxLayout(previa);
    lblValorCheque = new QLabel(previa);
    lblValorCheque->setObjectName(QStringLiteral("lblValorCheque"));
    lblValorCheque->setAlignment(Qt::AlignRight);
    lblExtensoValor = new QLabel(previa);
    lblExtensoValor->setObjectName(QStringLiteral("lblExtensoValor"));
    lblExtensoValor->setWordWrap(true);
    lblFavorecido = new QLabel(previa);
    lblFavorecido->setObjectName(QStringLiteral("lblFavorecido"));
    lblDataEmissaoCheque = new QLabel(previa);
    lblDataEmissaoCheque->setObjectName(QStringLiteral("lblDataEmissaoCheque"));
    lblDataEmissaoCheque->setAlignment(Qt::AlignRight);
    for (QLabel* l : {lblValorCheque, lblExtensoValor, lblFavorecido, lblDataEmissaoCheque})
        v->addWidget(l);
    layout->addWidget(previa, 1);

    auto* botoes = new QHBoxLayout;
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir Cheque"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    botoes->addStretch(1);
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);

    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(rgNominal, &QButtonGroup::idClicked, this, [this](int id) { Nominal(id); });
    for (QLineEdit* e : {NUMCHEQUE, FAVORECIDO, static_cast<QLineEdit*>(DATAEMISSAO)})
        connect(e, &QLineEdit::textChanged, this, [this] { AtualizaPrevia(); });
    DATAEMISSAO->OnExit = [this](QWidget*) {
        const QDate d = Data();
        if (d.isValid()) {
            DATAEMISSAO->setText(KxDateToStr(d));
            m_sincronizando = true;
            dtpDataEmissao->setDate(d);
            m_sincronizando = false;
        }
    };
    connect(dtpDataEmissao, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_sincronizando)
            DATAEMISSAO->setText(KxDateToStr(d));
    });
}

TChequeImpressao::~TChequeImpressao() = default;

void TChequeImpressao::PreencheImpressoras(const QString& porta)
{
    cbImpressora->clear();
    cbImpressora->addItems(TDlgSelPrinter::Impressoras());
    if (!porta.trimmed().isEmpty())
        cbImpressora->addItem(porta.trimmed());
    // A cheque printer's port, when the layout gives one, comes first in
    // choice; otherwise the desktop's default printer.
    const int ultimo = cbImpressora->count() - 1;
    if (ultimo >= 0 && chequeimpressao::ComecaComCom(cbImpressora->itemText(ultimo))) {
        cbImpressora->setCurrentIndex(ultimo);
        return;
    }
    const int padrao = cbImpressora->findText(QPrinterInfo::defaultPrinterName());
    if (padrao >= 0)
        cbImpressora->setCurrentIndex(padrao);
}

void TChequeImpressao::Carrega(const TPrintCheque& processo)
{
    PreencheImpressoras(processo.PortaCheque);
    m_valor = processo.Valor;
    m_conta = processo.ContaCorrente;
    m_favorecido = processo.Favorecido;
    m_municipio = processo.Municipio.trimmed().isEmpty() ? processo.Estado : processo.Municipio;
    m_banco = processo.Banco;
    const QDate data = processo.DataEmissao.isValid()
                           ? processo.DataEmissao
                           : fincampos::AgoraServidor(TKxConnection::GetDefault()).date();
    DATAEMISSAO->setText(KxDateToStr(data));
    m_sincronizando = true;
    dtpDataEmissao->setDate(data);
    m_sincronizando = false;
    NUMCHEQUE->setText(processo.NumCheque);
    FAVORECIDO->setText(processo.Favorecido);
    const auto conta = kxsql::Select(TKxConnection::GetDefault(),
                                     QStringLiteral("SELECT CONTA, PK_BANCOS FROM VIEWALLCONTACORRENTE "
                                                    "WHERE PK_CONTACORRENTE = :C"),
                                     {{QStringLiteral("C"), m_conta}});
    FK_CONTACORRENTE->setText(conta.isEmpty() ? QString::number(m_conta)
                                              : QString::number(m_conta) + QStringLiteral(" - ") +
                                                    kxsql::Text(conta[0][0]).trimmed());
    if (!conta.isEmpty() && !kxsql::Text(conta[0][1]).trimmed().isEmpty())
        m_banco = kxsql::Text(conta[0][1]).trimmed();
    const QString tipo = processo.TipoFavorecido.trimmed();
    rbNominal0->setText(tipo == QLatin1String("Receita")   ? QStringLiteral("Receita")
                        : tipo == QLatin1String("Despesa") ? QStringLiteral("Despesa")
                                                           : QStringLiteral("Fornecedor"));
    const int entrada = tipo == QLatin1String("B") ? 1 : 0;
    rgNominal->button(entrada)->setChecked(true);
    Nominal(entrada);
    AtualizaPrevia();
}

void TChequeImpressao::Nominal(int entrada)
{
    if (entrada == 0) {
        FAVORECIDO->setText(m_favorecido);
        return;
    }
    const auto banco = kxsql::Select(TKxConnection::GetDefault(),
                                     QStringLiteral("SELECT NOMECOMPLETO FROM ALLBANCOS WHERE PK_BANCOS = :B"),
                                     {{QStringLiteral("B"), m_banco}});
    FAVORECIDO->setText(banco.isEmpty() ? QString() : kxsql::Text(banco[0][0]).trimmed());
}

QDate TChequeImpressao::Data() const
{
    const QString texto = DATAEMISSAO->text().trimmed();
    QDate data;
    if (std::none_of(texto.begin(), texto.end(), [](QChar c) { return c.isDigit(); }) ||
        !KxTryStrToDate(texto, &data))
        return QDate();
    return data;
}

QString TChequeImpressao::Impressora() const
{
    return cbImpressora->currentText();
}

void TChequeImpressao::AtualizaPrevia()
{
    lblValorCheque->setText(FormatByMask(QStringLiteral("###,###,##0.00"), m_valor.ToDouble()));
    lblExtensoValor->setText(m_valor.IsZero() ? QString() : ValorExtenso(true, m_valor.ToDouble()));
    lblFavorecido->setText(FAVORECIDO->text());
    const QDate d = Data();
    lblDataEmissaoCheque->setText(
        d.isValid() ? (m_municipio + QStringLiteral(", ") + QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0')) +
                       QStringLiteral(" de ") + MonthName(d.month()).trimmed() + QStringLiteral(" de ") +
                       QString::number(d.year()))
                          .toUpper()
                    : QString());
}

void TChequeImpressao::btnImprimirClick()
{
    using chequeimpressao::U;
    if (NUMCHEQUE->text().trimmed().isEmpty()) {
        Mensagem(U("Obrigatório informar o campo \"Número do Cheque\" !"));
        NUMCHEQUE->setFocus();
        return;
    }
    if (m_conta == 0) {
        Mensagem(U("Obrigatório informar o campo \"Conta Corrente\" !"));
        return;
    }
    if (!Data().isValid()) {
        Mensagem(U("Obrigatório informar o campo \"Data Emissão\" !"));
        DATAEMISSAO->setFocus();
        return;
    }
    m_confirmado = true;
    accept();
}

bool TChequeImpressao::Executa(TPrintCheque& processo)
{
    TChequeImpressao tela(processo.Owner);
    tela.Carrega(processo);
    KxExecModal(&tela);
    if (!tela.Confirmado())
        return false;
    processo.NumCheque = tela.NUMCHEQUE->text().trimmed();
    processo.Favorecido = tela.FAVORECIDO->text().trimmed();
    processo.DataEmissao = tela.Data();
    processo.Banco = tela.Banco();
    // The choice is the run's printer only; the desktop's default stays.
    if (!chequeimpressao::ComecaComCom(tela.Impressora()))
        processo.Impressora().Local = tela.Impressora();
    return true;
}
