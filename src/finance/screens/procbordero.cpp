#include "procbordero.h"

#include "fincheque.h"

#include "erpinfo.h"
#include "fincampos.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprintertext.h"
#include "kxrounding.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace procbordero {

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(tamanho);
    return e;
}

QString Dinheiro(const TKxDecimal& v)
{
    return FormatValue(v.ToDouble());
}

} // namespace procbordero

TprocBordero::TprocBordero(QWidget* parent) : TmainProcess(parent), m_impressora(std::make_unique<TKxPrinterText>())
{
    using namespace procbordero;
    setObjectName(QStringLiteral("procBordero"));
    SetCaption(QString::fromUtf8("Emissão de Borderôs"));

    m_pagina1 = AdicionaPagina(QStringLiteral("Informe os Dados para Filtragem"));
    auto* g1 = new QGridLayout(m_pagina1);
    chkDataPagamento = new QCheckBox(QString::fromUtf8("Filtrar por Data de Pagamento de Títulos"), m_pagina1);
    DtInicial = Data(m_pagina1, "DtInicial");
    DtFinal = Data(m_pagina1, "DtFinal");
    chkDataEmissao = new QCheckBox(QString::fromUtf8("Filtrar por Data de Borderôs já Emitidos"), m_pagina1);
    DtIniEmisBordero = Data(m_pagina1, "DtIniEmisBordero");
    DtFimEmisBordero = Data(m_pagina1, "DtFimEmisBordero");
    chkNumBordero = new QCheckBox(QString::fromUtf8("Filtrar por Número de Borderô Específico"), m_pagina1);
    NumBorderoReemitir = Texto(m_pagina1, "NumBorderoReemitir", 15);
    btReimpressao = new QPushButton(QString::fromUtf8("&Reimpressão"), m_pagina1);
    chkCliente = new QCheckBox(QStringLiteral("Filtrar Cliente Específico"), m_pagina1);
    edCliFor = Texto(m_pagina1, "edCliFor", 10);
    chkBanco = new QCheckBox(QString::fromUtf8("Filtrar Títulos de um Banco Específico"), m_pagina1);
    edBanco = Texto(m_pagina1, "edBanco", 3);
    chkDocto = new QCheckBox(QString::fromUtf8("Docto. Específico"), m_pagina1);
    edDocto = Texto(m_pagina1, "edDocto", 30);
    int l = 0;
    g1->addWidget(chkDataPagamento, l++, 0, 1, 4);
    g1->addWidget(new QLabel(QStringLiteral("De"), m_pagina1), l, 0);
    g1->addWidget(DtInicial, l, 1);
    g1->addWidget(new QLabel(QString::fromUtf8("Até"), m_pagina1), l, 2);
    g1->addWidget(DtFinal, l++, 3);
    g1->addWidget(chkDataEmissao, l++, 0, 1, 4);
    g1->addWidget(new QLabel(QStringLiteral("De"), m_pagina1), l, 0);
    g1->addWidget(DtIniEmisBordero, l, 1);
    g1->addWidget(new QLabel(QString::fromUtf8("Até"), m_pagina1), l, 2);
    g1->addWidget(DtFimEmisBordero, l++, 3);
    g1->addWidget(new QLabel(QString::fromUtf8(" Reemissão de Borderôs "), m_pagina1), l++, 0, 1, 4);
    g1->addWidget(chkNumBordero, l++, 0, 1, 4);
    g1->addWidget(new QLabel(QString::fromUtf8("Número"), m_pagina1), l, 0);
    g1->addWidget(NumBorderoReemitir, l, 1);
    g1->addWidget(btReimpressao, l++, 3);
    g1->addWidget(chkCliente, l, 0, 1, 2);
    g1->addWidget(edCliFor, l++, 2, 1, 2);
    g1->addWidget(chkBanco, l, 0, 1, 2);
    g1->addWidget(edBanco, l++, 2, 1, 2);
    g1->addWidget(chkDocto, l, 0, 1, 2);
    g1->addWidget(edDocto, l++, 2, 1, 2);
    g1->setRowStretch(l, 1);

    m_pagina2 = AdicionaPagina(QString::fromUtf8("&Seleção Registros e Impressão"));
    auto* v2 = new QVBoxLayout(m_pagina2);
    auto* topo = new QGridLayout;
    edContaCorrente = Texto(m_pagina2, "edContaCorrente", 10);
    NumBorderoImp = Texto(m_pagina2, "NumBorderoImp", 15);
    DtEmissao = Data(m_pagina2, "DtEmissao");
    topo->addWidget(new QLabel(QStringLiteral("Conta Corrente"), m_pagina2), 0, 0);
    topo->addWidget(edContaCorrente, 0, 1);
    topo->addWidget(new QLabel(QString::fromUtf8(" Borderô  Número"), m_pagina2), 0, 2);
    topo->addWidget(NumBorderoImp, 0, 3);
    topo->addWidget(new QLabel(QString::fromUtf8("Data Emissão Borderô"), m_pagina2), 1, 2);
    topo->addWidget(DtEmissao, 1, 3);
    v2->addLayout(topo);
    grdTitulos = new QTableWidget(0, 5, m_pagina2);
    grdTitulos->setObjectName(QStringLiteral("grdTitulos"));
    grdTitulos->setHorizontalHeaderLabels({QString(), QStringLiteral("Documento"), QStringLiteral("Fornecedor"),
                                           QStringLiteral("Valor"), QString::fromUtf8("A Pagar")});
    grdTitulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v2->addWidget(grdTitulos, 1);
    auto* botoes = new QHBoxLayout;
    btMarcarTodos = new QPushButton(QStringLiteral("Marcar &Todos"), m_pagina2);
    btDesmarcarTodos = new QPushButton(QStringLiteral("&Desmarcar Todos"), m_pagina2);
    btImprimir = new QPushButton(QStringLiteral("&Imprimir"), m_pagina2);
    botoes->addWidget(btMarcarTodos);
    botoes->addWidget(btDesmarcarTodos);
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    v2->addLayout(botoes);

    // The payment-date range defaults to the server's current month.
    const QDate hoje = fincampos::AgoraServidor(TKxConnection::GetDefault()).date();
    DtInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    DtFinal->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    DtIniEmisBordero->setDate(hoje);
    DtFimEmisBordero->setDate(hoje);
    DtEmissao->setDate(hoje);
    chkDataPagamento->setChecked(true);
    btImprimir->setEnabled(false);
    // The title strip grows to its caption's font.
    pnlObjetivoPagina->setMinimumHeight(pnlObjetivoPagina->minimumSizeHint().height());
    pnlObjetivoPagina->setMaximumHeight(qMax(pnlObjetivoPagina->maximumHeight(), pnlObjetivoPagina->minimumSizeHint().height()));

    for (QCheckBox* c : {chkDataPagamento, chkDataEmissao, chkNumBordero})
        connect(c, &QCheckBox::toggled, this, [this, c](bool marcado) {
            if (marcado)
                Exclusivo(c);
            AtualizaBotoes();
        });
    for (QCheckBox* c : {chkCliente, chkBanco, chkDocto})
        connect(c, &QCheckBox::toggled, this, [this] { AtualizaBotoes(); });
    connect(NumBorderoReemitir, &QLineEdit::textChanged, this, [this] { AtualizaBotoes(); });
    connect(btReimpressao, &QPushButton::clicked, this, [this] {
        try {
            Reimprimir();
        } catch (...) {
            KxShowError(std::current_exception());
        }
    });
    connect(btMarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
    connect(btImprimir, &QPushButton::clicked, this, [this] {
        try {
            Imprimir();
        } catch (...) {
            KxShowError(std::current_exception());
        }
    });
    connect(grdTitulos, &QTableWidget::itemChanged, this, [this] { AtualizaBotoes(); });
    AtualizaBotoes();
}

TprocBordero::~TprocBordero() = default;

void TprocBordero::Exclusivo(QCheckBox* marcado)
{
    for (QCheckBox* c : {chkDataPagamento, chkDataEmissao, chkNumBordero})
        if (c != marcado)
            c->setChecked(false);
}

void TprocBordero::AtualizaBotoes()
{
    DtInicial->setEnabled(chkDataPagamento->isChecked());
    DtFinal->setEnabled(chkDataPagamento->isChecked());
    DtIniEmisBordero->setEnabled(chkDataEmissao->isChecked());
    DtFimEmisBordero->setEnabled(chkDataEmissao->isChecked());
    NumBorderoReemitir->setEnabled(chkNumBordero->isChecked());
    if (!chkNumBordero->isChecked() && !NumBorderoReemitir->text().isEmpty())
        NumBorderoReemitir->clear();
    btReimpressao->setEnabled(chkNumBordero->isChecked() && !NumBorderoReemitir->text().trimmed().isEmpty());
    edCliFor->setEnabled(chkCliente->isChecked());
    edBanco->setEnabled(chkBanco->isChecked());
    edDocto->setEnabled(chkDocto->isChecked());
    if (pgcProcess->currentIndex() == 0)
        SetCanContinue(!chkNumBordero->isChecked());
    bool algum = false;
    for (int i = 0; i < grdTitulos->rowCount(); ++i)
        if (grdTitulos->item(i, 0) && grdTitulos->item(i, 0)->checkState() == Qt::Checked)
            algum = true;
    btImprimir->setEnabled(algum);
}

TFiltroBordero TprocBordero::Filtro() const
{
    TFiltroBordero f;
    if (chkDataPagamento->isChecked()) {
        f.pagamentoInicial = DtInicial->date();
        f.pagamentoFinal = DtFinal->date();
    }
    if (chkDataEmissao->isChecked()) {
        f.porEmissao = true;
        f.emissaoInicial = DtIniEmisBordero->date();
        f.emissaoFinal = DtFimEmisBordero->date();
    }
    if (chkCliente->isChecked())
        f.cliFor = edCliFor->text().trimmed().toLongLong();
    if (chkBanco->isChecked())
        f.banco = edBanco->text().trimmed();
    if (chkDocto->isChecked())
        f.numDocto = edDocto->text().trimmed();
    return f;
}

void TprocBordero::ProcessPage()
{
    if (pgcProcess->currentIndex() != 1)
        return;
    btImprimir->setEnabled(false);
    if (!chkBanco->isChecked() || edBanco->text().trimmed().isEmpty()) {
        grdTitulos->setRowCount(0);
        m_titulos.clear();
        Mensagem(QString::fromUtf8("Selecione o banco p/ impressão dos Borderôs"));
        return;
    }
    CarregaTitulos();
}

void TprocBordero::ValidateToContinue(QWidget* pagina)
{
    Q_UNUSED(pagina);
    SetCanContinue(pgcProcess->currentIndex() == 0 && !chkNumBordero->isChecked());
}

void TprocBordero::CarregaTitulos(bool avisa)
{
    m_titulos = TBorderoImpressao::Titulos(
        TBorderoDAO::SqlTitulos(RunTimeSession()->GetERPInfo()->IdEmpresa, Filtro()));
    const QSignalBlocker bloqueio(grdTitulos);
    grdTitulos->setRowCount(int(m_titulos.size()));
    for (int i = 0; i < m_titulos.size(); ++i) {
        const TTituloBordero& t = m_titulos[i];
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        marca->setCheckState(Qt::Unchecked);
        grdTitulos->setItem(i, 0, marca);
        grdTitulos->setItem(i, 1, new QTableWidgetItem(t.numDocto));
        grdTitulos->setItem(i, 2, new QTableWidgetItem(t.nome));
        grdTitulos->setItem(i, 3, new QTableWidgetItem(procbordero::Dinheiro(TBorderoImpressao::ValorTitulo(t))));
        grdTitulos->setItem(i, 4, new QTableWidgetItem(procbordero::Dinheiro(t.valorPagar)));
    }
    AtualizaBotoes();
    if (avisa && m_titulos.isEmpty())
        Mensagem(QString::fromUtf8("Títulos não encontrados para emissão de Borderôs !"));
}

void TprocBordero::MarcaTodos(bool marca)
{
    {
        const QSignalBlocker bloqueio(grdTitulos);
        for (int i = 0; i < grdTitulos->rowCount(); ++i)
            grdTitulos->item(i, 0)->setCheckState(marca ? Qt::Checked : Qt::Unchecked);
    }
    AtualizaBotoes();
}

void TprocBordero::Imprimir()
{
    const QString numero = NumBorderoImp->text().trimmed();
    if (numero.isEmpty()) {
        Mensagem(QString::fromUtf8("Informe o número do Borderô para impressão !"));
        return;
    }
    const qint64 conta = edContaCorrente->text().trimmed().toLongLong();
    if (conta <= 0) {
        Mensagem(QString::fromUtf8("Informe a Conta Corrente para emissão dos borderôs !"));
        return;
    }
    if (!DtEmissao->date().isValid()) {
        Mensagem(QString::fromUtf8("Informe a Data de Emissão do Borderô para impressão !"));
        return;
    }
    if (edBanco->text().trimmed().isEmpty()) {
        Mensagem(QString::fromUtf8("Selecione o banco para impressão dos Borderôs"));
        return;
    }
    QVector<TTituloBordero> selecionados;
    for (int i = 0; i < m_titulos.size() && i < grdTitulos->rowCount(); ++i)
        if (grdTitulos->item(i, 0)->checkState() == Qt::Checked)
            selecionados << m_titulos[i];
    if (numero == QLatin1String("0")) {
        Mensagem(QString::fromUtf8("Entre com o número do Borderô para impressão !"));
        return;
    }
    {
        TFinBordero existente;
        if (existente.LocalizaBordero(numero)) {
            Mensagem(QString::fromUtf8("Número de Borderô já existe!"));
            return;
        }
    }
    if (Pergunta(QString::fromUtf8("Confirma emissão do Borderô [") + numero +
                 QString::fromUtf8("] dos títulos selecionados ?")) != IDYES)
        return;
    if (!TBorderoImpressao::EmiteNovo(*m_impressora, numero, DtEmissao->date(), TBorderoImpressao::Conta(conta),
                                      selecionados, m_pastaLayout, this))
        return;
    CarregaTitulos(false);
    Emitido = true;
    Mensagem(QStringLiteral("Final de Impressão !"));
}

void TprocBordero::Reimprimir()
{
    TFinBordero bordero;
    if (!bordero.LocalizaBordero(NumBorderoReemitir->text().trimmed())) {
        Mensagem(QString::fromUtf8("Número de Borderô não existe!"));
        return;
    }
    const auto titulos = TBorderoImpressao::Titulos(
        TBorderoDAO::SqlReimpressao(RunTimeSession()->GetERPInfo()->IdEmpresa, bordero.PkCheque));
    if (titulos.isEmpty()) {
        Mensagem(QString::fromUtf8("Número de Borderô não existe!"));
        return;
    }
    if (!TBorderoImpressao::Reimprime(*m_impressora, bordero.DtEmissao, TBorderoImpressao::Conta(bordero.ContaCorrente),
                                      titulos, m_pastaLayout, this))
        return;
    Emitido = true;
    Mensagem(QStringLiteral("Final de Impressão !"));
}
