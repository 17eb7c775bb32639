#include "procboletos.h"

#include "boletospreimpressos.h"
#include "dlgselprinter.h"
#include "finregistro.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "kxprotege.h"
#include "kxwaitsink.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace procboletos {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

TKxFieldDef CampoFiltro(const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    return d;
}

TKxLocateCode* Busca(QWidget* pai, const char* nome, const QString& caption, const char* tabela, const char* chave,
                     const char* procura, const char* mostra, TKxDataSource* fonte, const char* campo)
{
    auto* l = new TKxLocateCode(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->SetCaption(caption);
    l->LocateTable = QString::fromLatin1(tabela);
    l->SetLocateKeyField(QString::fromLatin1(chave));
    l->SetLocateSearchFields(QString::fromLatin1(procura));
    l->SetLocateDisplayField(QString::fromLatin1(mostra));
    l->SetDataSource(fonte);
    l->SetDataField(QString::fromLatin1(campo));
    return l;
}

QString Dinheiro(const QVariant& valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.isNull() ? 0.0 : valor.toDouble(), 'f', 2);
}

QString Data(const QVariant& valor)
{
    return valor.toDate().isValid() ? valor.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

}  // namespace procboletos

TprocBoletos::TprocBoletos(QWidget* parent)
    : TmainProcess(parent), m_impressora(std::make_unique<TKxPrinterText>())
{
    using namespace procboletos;
    setObjectName(QStringLiteral("procBoletos"));
    SetCaption(U("Emissão de Boletos"));

    m_filtro = new TKxDataSet(this);
    m_filtro->FieldDefs() = {CampoFiltro("FK_BANCO", ftString, 3), CampoFiltro("FK_CLIFOR", ftInteger),
                             CampoFiltro("FK_CONTACORRENTE", ftInteger), CampoFiltro("FK_BANCOPADRAO", ftString, 3)};
    m_filtro->CreateDataSet();
    m_filtro->Append();
    m_dsFiltro = new TKxDataSource(this);
    m_dsFiltro->SetDataSet(m_filtro);

    QWidget* p1 = AdicionaPagina(QStringLiteral("Informe os Dados para Filtragem"));
    auto* l1 = new QVBoxLayout(p1);
    const QDate hoje = QDate::currentDate();
    auto* grpDatas = new QGroupBox(U(" Intervalo de Previsão de Recebimento "), p1);
    auto* gd = new QHBoxLayout(grpDatas);
    DtInicial = new QDateEdit(QDate(hoje.year(), hoje.month(), 1), grpDatas);
    DtInicial->setObjectName(QStringLiteral("DtInicial"));
    DtFinal = new QDateEdit(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), grpDatas);
    DtFinal->setObjectName(QStringLiteral("DtFinal"));
    for (QDateEdit* d : {DtInicial, DtFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    gd->addWidget(new QLabel(QStringLiteral("de "), grpDatas));
    gd->addWidget(DtInicial);
    gd->addWidget(new QLabel(QString::fromUtf8("até"), grpDatas));
    gd->addWidget(DtFinal);
    gd->addStretch(1);
    l1->addWidget(grpDatas);

    auto* grpDocs = new QGroupBox(QStringLiteral(" Intervalo de Documentos "), p1);
    auto* gdoc = new QGridLayout(grpDocs);
    NumDoctoInicial = new QLineEdit(grpDocs);
    NumDoctoInicial->setObjectName(QStringLiteral("NumDoctoInicial"));
    NumDoctoFinal = new QLineEdit(grpDocs);
    NumDoctoFinal->setObjectName(QStringLiteral("NumDoctoFinal"));
    rbOpcaoDocumento = new QRadioButton(QStringLiteral("por Documento"), grpDocs);
    rbOpcaoDocumento->setChecked(true);
    rbOpcaoNumeroBancario = new QRadioButton(U("por Número Bancário"), grpDocs);
    gdoc->addWidget(new QLabel(QStringLiteral("de"), grpDocs), 0, 0);
    gdoc->addWidget(NumDoctoInicial, 0, 1);
    gdoc->addWidget(new QLabel(U("até"), grpDocs), 0, 2);
    gdoc->addWidget(NumDoctoFinal, 0, 3);
    gdoc->addWidget(rbOpcaoDocumento, 1, 1);
    gdoc->addWidget(rbOpcaoNumeroBancario, 1, 3);
    l1->addWidget(grpDocs);

    CliEspecifico = new QCheckBox(U("Cliente Específico"), p1);
    CliEspecifico->setObjectName(QStringLiteral("CliEspecifico"));
    FK_CliFor = Busca(p1, "FK_CliFor", QStringLiteral("Cliente"), "AllCliFor", "PK_CliFor", "Nome;NomeResumido;CPF",
                      "Nome", m_dsFiltro, "FK_CLIFOR");
    FK_CliFor->SetLocateWhere(QStringLiteral("Cliente = '1'"));
    FK_CliFor->setEnabled(false);
    connect(CliEspecifico, &QCheckBox::toggled, FK_CliFor, &QWidget::setEnabled);
    l1->addWidget(CliEspecifico);
    l1->addWidget(FK_CliFor);

    auto* grpOpcoes = new QGroupBox(U(" Opções Adicionais "), p1);
    auto* go = new QHBoxLayout(grpOpcoes);
    rbNaoImpressos = new QRadioButton(U("Somente boletos não impressos"), grpOpcoes);
    rbNaoImpressos->setChecked(true);
    rbReemissao = new QRadioButton(U("Reemissão de boletos"), grpOpcoes);
    go->addWidget(rbNaoImpressos);
    go->addWidget(rbReemissao);
    l1->addWidget(grpOpcoes);

    auto* grpBanco = new QGroupBox(U(" Informações Bancárias "), p1);
    auto* gb = new QVBoxLayout(grpBanco);
    FK_BANCO = Busca(grpBanco, "FK_BANCO", QStringLiteral("Banco"), "AllBancos", "Pk_Bancos",
                     "NomeCompleto;NomeReduzido", "NomeCompleto", m_dsFiltro, "FK_BANCO");
    FK_BANCO->OnExit = [this](QWidget*) { FK_BANCOPADRAO->setText(Banco()); };
    gb->addWidget(FK_BANCO);
    l1->addWidget(grpBanco);
    l1->addStretch(1);

    QWidget* p2 = AdicionaPagina(U("&Seleção Registros e Impressão"));
    auto* l2 = new QVBoxLayout(p2);
    dbg = new QTableWidget(0, 11, p2);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setHorizontalHeaderLabels({QStringLiteral("Seleciona"), U("Nº Documento"), U("Valor Título"),
                                    QStringLiteral("Nome Fornecedor"), U("Número Bancário"), QStringLiteral("Banco"),
                                    QStringLiteral("Conta"), U("Previsão Recebto."), QStringLiteral("Vencimento"),
                                    U("Descrição"), U("Dt.Emissão")});
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(dbg, &QTableWidget::itemChanged, this, [this] { AtualizaBotoes(); });
    l2->addWidget(dbg, 1);
    auto* botoes = new QHBoxLayout;
    btMarcarTodos = new QPushButton(QStringLiteral("Marcar &Todos"), p2);
    btDesmarcarTodos = new QPushButton(QStringLiteral("&Desmarcar Todos"), p2);
    btTesteImpressao = new QPushButton(QStringLiteral("Testar"), p2);
    btTesteImpressao->setObjectName(QStringLiteral("btTesteImpressao"));
    btImprimir = new QPushButton(QStringLiteral("&Imprimir"), p2);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));
    NumBancarioInicial = new QLineEdit(p2);
    NumBancarioInicial->setObjectName(QStringLiteral("NumBancarioInicial"));
    NumBancarioInicial->setMaxLength(7);
    NumBancarioInicial->setToolTip(U("Informe o número do banco (nosso número sem o dígito) composto por 7 posições"));
    botoes->addWidget(btMarcarTodos);
    botoes->addWidget(btDesmarcarTodos);
    botoes->addWidget(new QLabel(U("Número Inicial"), p2));
    botoes->addWidget(NumBancarioInicial);
    botoes->addStretch(1);
    botoes->addWidget(btTesteImpressao);
    botoes->addWidget(btImprimir);
    l2->addLayout(botoes);

    auto* baixo = new QHBoxLayout;
    auto* grpConta = new QGroupBox(U(" Conta Corrente p/ Emissâo do Boleto "), p2);
    auto* gc = new QVBoxLayout(grpConta);
    chkAlterarContaCorrente =
        new QCheckBox(QStringLiteral("Alterar conta corrente para os boletos do banco para impressão"), grpConta);
    FK_ContaCorrente = Busca(grpConta, "FK_ContaCorrente", QStringLiteral("Conta Corrente"), "ViewAllContaCorrente",
                             "PK_CONTACORRENTE", "Conta", "Conta", m_dsFiltro, "FK_CONTACORRENTE");
    FK_ContaCorrente->SetValidMessage(U("Conta Corrente não encontrada"));
    FK_ContaCorrente->LocateListFields = QStringLiteral("PK_Bancos");
    FK_ContaCorrente->setEnabled(false);
    // The company's key is a number the session holds, never typed text.
    FK_ContaCorrente->BeforeSearch = [this](QObject*) {
        FK_ContaCorrente->SetLocateWhere(QStringLiteral("FK_Empresas = ")
                                         + QString::number(TFinRegistro::EmpresaDaSessao()));
    };
    FK_ContaCorrente->OnExit = [this](QWidget*) {
        if (chkAlterarContaCorrente->isChecked() && FK_ContaCorrente->Encontrado()) {
            if (TKxField* banco = FK_ContaCorrente->FieldByName(QStringLiteral("PK_BANCOS")))
                FK_BANCOPADRAO->setText(banco->AsString().trimmed());
        }
    };
    connect(chkAlterarContaCorrente, &QCheckBox::toggled, FK_ContaCorrente, &QWidget::setEnabled);
    gc->addWidget(chkAlterarContaCorrente);
    gc->addWidget(FK_ContaCorrente);
    baixo->addWidget(grpConta, 2);
    auto* grpLayout = new QGroupBox(U(" Layout Padrão "), p2);
    auto* gl = new QVBoxLayout(grpLayout);
    FK_BANCOPADRAO = new QLineEdit(grpLayout);
    FK_BANCOPADRAO->setObjectName(QStringLiteral("FK_BANCOPADRAO"));
    FK_BANCOPADRAO->setReadOnly(true);
    ImprimirLocalPagamento2 = new QCheckBox(QStringLiteral("Imp.Local pagto. 2"), grpLayout);
    gl->addWidget(new QLabel(QStringLiteral("Banco"), grpLayout));
    gl->addWidget(FK_BANCOPADRAO);
    gl->addWidget(ImprimirLocalPagamento2);
    baixo->addWidget(grpLayout, 1);
    auto* grpInstr = new QVBoxLayout;
    Memo1 = new QPlainTextEdit(p2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(60);
    Edit2 = new QLineEdit(p2);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    MoraPorDiaAtraso = new QLineEdit(QStringLiteral("0,00"), p2);
    MoraPorDiaAtraso->setObjectName(QStringLiteral("MoraPorDiaAtraso"));
    MoraPorDiaAtraso->setMinimumWidth(60);
    grpInstr->addWidget(new QLabel(U("Instruções"), p2));
    grpInstr->addWidget(Memo1);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Tipo Doc."), p2));
    linha->addWidget(Edit2);
    linha->addWidget(new QLabel(QStringLiteral("% Mora por dia de atraso"), p2));
    linha->addWidget(MoraPorDiaAtraso);
    grpInstr->addLayout(linha);
    baixo->addLayout(grpInstr, 2);
    l2->addLayout(baixo);

    connect(btMarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
    connect(btTesteImpressao, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            ImprimeBoletos(true);
        });
    });
    connect(btImprimir, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            ImprimeBoletos(false);
        });
    });
    AtualizaBotoes();
    // The selection page holds the list, its buttons and three groups below: room for all of them,
    // and the title strip as tall as its title needs.
    resize(920, 620);
    pnlObjetivoPagina->setMinimumHeight(pnlObjetivoPagina->minimumSizeHint().height());
    pnlObjetivoPagina->setMaximumHeight(
        qMax(pnlObjetivoPagina->maximumHeight(), pnlObjetivoPagina->minimumSizeHint().height()));
}

TprocBoletos::~TprocBoletos() = default;

QString TprocBoletos::Banco() const
{
    TKxField* banco = m_filtro->FieldByName(QStringLiteral("FK_BANCO"));
    return banco ? banco->AsString().trimmed() : QString();
}

void TprocBoletos::ProcessPage()
{
    if (pgcProcess->currentIndex() != 1)
        return;
    if (Banco().isEmpty()) {
        Mensagem(procboletos::U("Selecione o banco p/ impressão dos boletos"));
        btVoltarClick();
        FK_BANCO->setFocus();
        return;
    }
    AbreTitulos();
}

void TprocBoletos::ValidateToContinue(QWidget* pagina)
{
    Q_UNUSED(pagina);
    SetCanContinue(pgcProcess->currentIndex() == 0);
}

void TprocBoletos::AbreTitulos()
{
    using namespace procboletos;
    TFiltroBoletos filtro;
    filtro.Empresa = TFinRegistro::EmpresaDaSessao();
    filtro.Banco = Banco();
    filtro.Reemissao = rbReemissao->isChecked();
    filtro.PorNumeroBancario = rbOpcaoNumeroBancario->isChecked();
    filtro.NumInicial = NumDoctoInicial->text();
    filtro.NumFinal = NumDoctoFinal->text();
    filtro.PrevisaoInicial = DtInicial->date();
    filtro.PrevisaoFinal = DtFinal->date();
    if (CliEspecifico->isChecked())
        filtro.Cliente = m_filtro->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger();
    QVariantMap params;
    TKxDataSet consulta;
    consulta.SetCommandText(TBoletosPreImpressos::SqlTitulos(filtro, params));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        consulta.SetParamByName(it.key(), it.value());
    consulta.Open();
    m_titulos.clear();
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        QVariantMap t;
        for (int i = 0; i < consulta.FieldCount(); ++i)
            t.insert(consulta.Fields(i)->FieldName().toUpper(), consulta.Fields(i)->Value());
        m_titulos << t;
    }
    {
        const QSignalBlocker bloqueio(dbg);
        dbg->setRowCount(int(m_titulos.size()));
        static const char* const colunas[] = {"NUMDOCTO", "VALORPARCELA", "NOME", "NUMBANCARIO", "FK_BANCO",
                                              "CONTA", "DTPREVISAOREC", "DTVENCIMENTO", "DESCRICAOTITULO", "DTEMISSAO"};
        for (int i = 0; i < m_titulos.size(); ++i) {
            auto* marca = new QTableWidgetItem;
            marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            marca->setCheckState(Qt::Unchecked);
            dbg->setItem(i, 0, marca);
            for (int c = 0; c < 10; ++c) {
                const QString nome = QString::fromLatin1(colunas[c]);
                const QVariant v = m_titulos[i].value(nome);
                const QString texto = nome == QLatin1String("VALORPARCELA") ? Dinheiro(v)
                                      : nome.startsWith(QLatin1String("DT")) ? Data(v)
                                                                              : v.toString().trimmed();
                dbg->setItem(i, c + 1, new QTableWidgetItem(texto));
            }
        }
    }
    SetCanContinue(false);
    AtualizaBotoes();
    if (m_titulos.isEmpty())
        Mensagem(U("Nenhum título encontrado na condição informada !"));
}

void TprocBoletos::MarcaTodos(bool marca)
{
    {
        const QSignalBlocker bloqueio(dbg);
        for (int i = 0; i < dbg->rowCount(); ++i)
            dbg->item(i, 0)->setCheckState(marca ? Qt::Checked : Qt::Unchecked);
    }
    AtualizaBotoes();
}

void TprocBoletos::AtualizaBotoes()
{
    bool algum = false;
    for (int i = 0; i < dbg->rowCount() && !algum; ++i)
        algum = dbg->item(i, 0) && dbg->item(i, 0)->checkState() == Qt::Checked;
    btTesteImpressao->setEnabled(algum);
    btImprimir->setEnabled(algum);
}

void TprocBoletos::ImprimeBoletos(bool teste)
{
    using namespace procboletos;
    QVector<QVariantMap> marcados;
    for (int i = 0; i < m_titulos.size() && i < dbg->rowCount(); ++i)
        if (dbg->item(i, 0)->checkState() == Qt::Checked)
            marcados << m_titulos[i];
    const bool naPagina2 = pgcProcess->currentIndex() == 1;
    if (Banco().isEmpty()) {
        Mensagem(U("Selecione o banco p/ impressão dos boletos"));
        if (naPagina2)
            FK_BANCO->setFocus();
        return;
    }
    try {
        TBoletosPreImpressos::ValidaNumeroInicial(NumBancarioInicial->text());
    } catch (const EKxError& e) {
        Mensagem(e.Message().mid(1));
        if (naPagina2)
            NumBancarioInicial->setFocus();
        return;
    }
    if (Pergunta(U("Confirma impressão dos \"boletos\" de ") + QString::number(marcados.size())
                 + U(" títulos ?")) != IDYES)
        return;
    TOpcoesBoletos opcoes;
    opcoes.NumBancarioInicial = NumBancarioInicial->text().trimmed();
    opcoes.AlterarConta = chkAlterarContaCorrente->isChecked();
    opcoes.Conta = m_filtro->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->AsInteger();
    opcoes.LocalPagamento2 = ImprimirLocalPagamento2->isChecked();
    opcoes.Instrucoes = Memo1->toPlainText();
    opcoes.TipoDoc = Edit2->text();
    opcoes.MoraPorDiaAtraso = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(MoraPorDiaAtraso->text());
    QStringList avisos;
    {
        TKxWaitGuard espera(QStringLiteral("Imprimindo boletos ..."));
        TBoletosPreImpressos boletos;
        try {
            boletos.ImprimeBoletos(marcados, Banco(), opcoes, teste, *m_impressora,
                                   [this] {
                                       TDlgSelPrinter dialogo;
                                       dialogo.PrinterText = m_impressora.get();
                                       return dialogo.Execute(this);
                                   },
                                   PastaLayout, &avisos);
        } catch (...) {
            AbreTitulos();
            throw;
        }
        AbreTitulos();
    }
    for (const QString& aviso : std::as_const(avisos))
        Mensagem(aviso);
    Mensagem(QStringLiteral("Final de Impressão !"));
}
