#include "proccnabenvio.h"

#include "dmcnabprocenv.h"
#include "dmedi.h"
#include "mancrecinstrrecebto.h"

#include "checkacess.h"
#include "dm.h"
#include "environmentpesist.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "frmenviarboletodados.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxrtfview.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "msgstack.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "selectfolder.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace proccnabenvio {

const QString kSemPerfil = QStringLiteral("Obrigatório informar o perfil para o CNAB!");
const QString kTelaBoletos = QStringLiteral("TfrmEnviarBoleto");
const char* const kTiposCobranca[] = {"R", "D", "U"};

enum Coluna { colSeleciona, colTitulo, colVencimento, colValor, colEmissao, colSituacao, colCount };

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

TKxDecimal Valor(const QVariant& v)
{
    if (v.canConvert<TKxDecimal>())
        return v.value<TKxDecimal>();
    return TKxDecimal::FromDouble(v.toDouble(), 2);
}

// A typed amount with two decimals; false when unreadable.
bool LeValor(const QString& texto, TKxDecimal* valor)
{
    if (texto.trimmed().isEmpty()) {
        *valor = TKxDecimal(0, 2);
        return true;
    }
    TKxDecimal v;
    if (!TKxDecimal::TryParse(texto.trimmed(), &v))
        return false;
    *valor = v.Rescaled(2);
    return true;
}

bool TemDireito(const char* apelido)
{
    TCheckAcess* acesso = CheckAcess();
    return acesso && acesso->Ativo() && acesso->TemAcesso(QString::fromLatin1(apelido));
}

}  // namespace proccnabenvio

using namespace proccnabenvio;

TprocCNABEnvio::TprocCNABEnvio(QWidget* parent) : TmainProcess(parent), m_dm(new TdmCNABProcEnv(this))
{
    setObjectName(QStringLiteral("procCNABEnvio"));
    SetCaption(QString::fromUtf8("Recebimento Eletrônico - Envio"));
    setMaximumSize(1000, 720);
    resize(780, 640);
    m_total = TKxDecimal(0, 2);

    // ---- page 0: filters
    pgcProcess->setTabText(0, QString::fromUtf8("Filtro para Seleção de Títulos"));
    auto* v0 = new QVBoxLayout(tbsPrimeiro);
    auto* grpPerfil = new QGroupBox(QString::fromUtf8(" Seleção de Perfil CNAB "), tbsPrimeiro);
    auto* gp = new QGridLayout(grpPerfil);
    PerfilCnab = new QComboBox(grpPerfil);
    PerfilCnab->setObjectName(QStringLiteral("PerfilCnab"));
    percentualMoraDia = new QLineEdit(QStringLiteral("0,00"), grpPerfil);
    percentualMoraDia->setObjectName(QStringLiteral("percentualMoraDia"));
    percentualMoraDia->setMaxLength(6);
    Simulacao = new QCheckBox(QString::fromUtf8("Simulação"), grpPerfil);
    Simulacao->setObjectName(QStringLiteral("Simulacao"));
    Simulacao->setChecked(true);
    gp->addWidget(new QLabel(QStringLiteral("Perfil"), grpPerfil), 0, 0);
    gp->addWidget(new QLabel(QStringLiteral("% Mora ao dia"), grpPerfil), 0, 1);
    gp->addWidget(PerfilCnab, 1, 0);
    gp->addWidget(percentualMoraDia, 1, 1);
    gp->addWidget(Simulacao, 1, 2);
    gp->setColumnStretch(0, 1);
    v0->addWidget(grpPerfil);

    auto* datas = new QHBoxLayout;
    auto* colVenc = new QVBoxLayout;
    CheckBoxVencimento = new QCheckBox(QStringLiteral("Filtrar por data de vencimento"), tbsPrimeiro);
    CheckBoxVencimento->setObjectName(QStringLiteral("CheckBoxVencimento"));
    CheckBoxVencimento->setChecked(true);
    grpVencimento = new QGroupBox(QStringLiteral("Filtro por vencimento"), tbsPrimeiro);
    auto* gv = new QGridLayout(grpVencimento);
    dtInicial = Data(grpVencimento, "dtInicial");
    dtFinal = Data(grpVencimento, "dtFinal");
    gv->addWidget(new QLabel(QStringLiteral("Vencimento Inicial"), grpVencimento), 0, 0);
    gv->addWidget(new QLabel(QStringLiteral("Vencimento Final"), grpVencimento), 0, 1);
    gv->addWidget(dtInicial, 1, 0);
    gv->addWidget(dtFinal, 1, 1);
    colVenc->addWidget(CheckBoxVencimento);
    colVenc->addWidget(grpVencimento);
    auto* colEmis = new QVBoxLayout;
    CheckBoxEmissao = new QCheckBox(QString::fromUtf8("Filtrar por data de emissão"), tbsPrimeiro);
    CheckBoxEmissao->setObjectName(QStringLiteral("CheckBoxEmissao"));
    grpEmissao = new QGroupBox(QString::fromUtf8("Filtro por emissão"), tbsPrimeiro);
    auto* ge = new QGridLayout(grpEmissao);
    EmissaoInicial = Data(grpEmissao, "EmissaoInicial");
    EmissaoFinal = Data(grpEmissao, "EmissaoFinal");
    ge->addWidget(new QLabel(QString::fromUtf8("Emissão Inicial"), grpEmissao), 0, 0);
    ge->addWidget(new QLabel(QString::fromUtf8("Emissão Final"), grpEmissao), 0, 1);
    ge->addWidget(EmissaoInicial, 1, 0);
    ge->addWidget(EmissaoFinal, 1, 1);
    colEmis->addWidget(CheckBoxEmissao);
    colEmis->addWidget(grpEmissao);
    datas->addLayout(colVenc);
    datas->addLayout(colEmis);
    v0->addLayout(datas);

    auto* linhaTipo = new QHBoxLayout;
    auto* grpTipo = new QGroupBox(QStringLiteral("Tipo de Cobrança"), tbsPrimeiro);
    cboTipoCob = new QComboBox(grpTipo);
    cboTipoCob->setObjectName(QStringLiteral("cboTipoCob"));
    cboTipoCob->addItems({QString::fromUtf8("RECEBIMENTO ELETRÔNICO"), QStringLiteral("DESCONTO"),
                          QString::fromUtf8("CAUÇÃO")});
    (new QVBoxLayout(grpTipo))->addWidget(cboTipoCob);
    linhaTipo->addWidget(grpTipo);
    chkTitOutEmp = new QCheckBox(
        QString::fromUtf8("Processar Títulos de Outras Empresas Relacionadas a Contas Correntes Definidas no Perfil"),
        tbsPrimeiro);
    chkTitOutEmp->setObjectName(QStringLiteral("chkTitOutEmp"));
    linhaTipo->addWidget(chkTitOutEmp, 1);
    v0->addLayout(linhaTipo);

    auto* grpPasta = new QGroupBox(QStringLiteral(" Pasta "), tbsPrimeiro);
    auto* gpa = new QGridLayout(grpPasta);
    kxDir = new QLineEdit(grpPasta);
    kxDir->setObjectName(QStringLiteral("kxDir"));
    btnPasta = new QPushButton(QStringLiteral("..."), grpPasta);
    btnPasta->setObjectName(QStringLiteral("btnPasta"));
    gpa->addWidget(new QLabel(QString::fromUtf8("Pasta onde o Arquivo será Gerado:"), grpPasta), 0, 0, 1, 2);
    gpa->addWidget(kxDir, 1, 0);
    gpa->addWidget(btnPasta, 1, 1);
    v0->addWidget(grpPasta);

    pnlBoletos = new QFrame(tbsPrimeiro);
    pnlBoletos->setObjectName(QStringLiteral("pnlBoletos"));
    auto* hb = new QHBoxLayout(pnlBoletos);
    hb->setContentsMargins(0, 0, 0, 0);
    rgGerarBoletos = new QGroupBox(QString::fromUtf8("Boletos a partir da Geração do Arquivo de Remessa CNAB"),
                                   pnlBoletos);
    rgGerarBoletos->setObjectName(QStringLiteral("rgGerarBoletos"));
    auto* hr = new QHBoxLayout(rgGerarBoletos);
    m_opcoesBoletos = new QButtonGroup(this);
    const char* const opcoes[] = {"Não Gerar", "Somente Gerar", "Gerar + Enviar por E-Mail"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(opcoes[i]), rgGerarBoletos);
        m_opcoesBoletos->addButton(r, i);
        hr->addWidget(r);
    }
    m_opcoesBoletos->button(0)->setChecked(true);
    btnDadosAdicionais = new QPushButton(QStringLiteral("Dados Adicionais"), rgGerarBoletos);
    btnDadosAdicionais->setObjectName(QStringLiteral("btnDadosAdicionais"));
    hr->addWidget(btnDadosAdicionais);
    hb->addWidget(rgGerarBoletos);
    v0->addWidget(pnlBoletos);
    v0->addStretch();

    // ---- page 1: titles
    m_pagTitulos = AdicionaPagina(QStringLiteral("Selecione os Títulos a Enviar"));
    auto* v1 = new QVBoxLayout(m_pagTitulos);
    dbgTitulos = new QTableWidget(0, colCount, m_pagTitulos);
    dbgTitulos->setObjectName(QStringLiteral("dbgTitulos"));
    dbgTitulos->setHorizontalHeaderLabels({QStringLiteral("Seleciona"), QString::fromUtf8("Título"),
                                           QStringLiteral("Vencimento"), QStringLiteral("Valor"),
                                           QString::fromUtf8("Emissão"), QString::fromUtf8("Situação")});
    dbgTitulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgTitulos->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgTitulos->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgTitulos->horizontalHeader()->setStretchLastSection(true);
    v1->addWidget(dbgTitulos, 1);
    auto* h1 = new QHBoxLayout;
    btnMarcarTodos = new QPushButton(QStringLiteral("Marcar &Todos"), m_pagTitulos);
    btnMarcarTodos->setObjectName(QStringLiteral("btnMarcarTodos"));
    btnMarcarTodos->setToolTip(QStringLiteral("marcar todos"));
    btnDesmarcarTodos = new QPushButton(QStringLiteral("&Desmarcar Todos"), m_pagTitulos);
    btnDesmarcarTodos->setObjectName(QStringLiteral("btnDesmarcarTodos"));
    btnDesmarcarTodos->setToolTip(QStringLiteral("desmarcar todos"));
    EdtTotal = new QLineEdit(m_pagTitulos);
    EdtTotal->setObjectName(QStringLiteral("EdtTotal"));
    EdtTotal->setReadOnly(true);
    ValorBoleto = new QLineEdit(QStringLiteral("0,00"), m_pagTitulos);
    ValorBoleto->setObjectName(QStringLiteral("ValorBoleto"));
    ValorBoleto->setMaxLength(12);
    h1->addWidget(btnMarcarTodos);
    h1->addWidget(btnDesmarcarTodos);
    h1->addWidget(EdtTotal, 1);
    h1->addWidget(new QLabel(QStringLiteral("Valor do Boleto"), m_pagTitulos));
    h1->addWidget(ValorBoleto);
    v1->addLayout(h1);
    auto* pnlInstrucoes = new QFrame(m_pagTitulos);
    pnlInstrucoes->setObjectName(QStringLiteral("pnlInstrucoes"));
    auto* vi = new QVBoxLayout(pnlInstrucoes);
    vi->setContentsMargins(0, 0, 0, 0);
    frmInstrucoes = new TmanCRecInstrRecebto(m_dm, pnlInstrucoes);
    vi->addWidget(frmInstrucoes);
    v1->addWidget(pnlInstrucoes);

    // ---- page 2: writing
    m_pagGerando = AdicionaPagina(QStringLiteral("Gerando Arquivo Em Disco"));
    auto* v2 = new QVBoxLayout(m_pagGerando);
    pbProgresso = new QProgressBar(m_pagGerando);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setRange(0, 100);
    v2->addStretch();
    v2->addWidget(pbProgresso);
    v2->addStretch();

    // ---- page 3: summary
    m_pagResumo = AdicionaPagina(QStringLiteral("Resumo"));
    Resumo = new TKxRtfView(m_pagResumo);
    Resumo->setObjectName(QStringLiteral("Resumo"));
    (new QVBoxLayout(m_pagResumo))->addWidget(Resumo);

    pnlObjetivoPagina->setMinimumHeight(pnlObjetivoPagina->minimumSizeHint().height());
    pnlObjetivoPagina->setMaximumHeight(
        qMax(pnlObjetivoPagina->maximumHeight(), pnlObjetivoPagina->minimumSizeHint().height()));

    // ---- state at creation
    const QDate hoje = TKxConnection::GetDefault()->DATE();
    for (QDateEdit* d : {dtInicial, dtFinal, EmissaoInicial, EmissaoFinal})
        d->setDate(hoje);
    AtualizaFiltros(true);
    CarregaPerfis();
    m_dm->OnProgresso = [this](TdmCNABProcEnv* dm) { pbProgresso->setValue(dm->Progresso); };
    m_outrasPermitidas = TemDireito("actSelConOutraEmpresa");
    chkTitOutEmp->setVisible(m_outrasPermitidas);
    // The slips need the slip screen; without it no slip is offered.
    m_boletosPermitidos = TemDireito("actFinGerarBoletoEnvioCnab") && TScreenRegistry::IsRegistered(kTelaBoletos);
    pnlBoletos->setVisible(m_boletosPermitidos);

    const auto protege = [](auto&& f) {
        KxProtege([&] {
            f();
        });
    };
    connect(CheckBoxVencimento, &QCheckBox::clicked, this, [this](bool marcado) { AtualizaFiltros(marcado); });
    connect(CheckBoxEmissao, &QCheckBox::clicked, this, [this](bool marcado) { AtualizaFiltros(!marcado); });
    connect(Simulacao, &QCheckBox::toggled, this, [this] { AtualizaBoletos(); });
    connect(m_opcoesBoletos, &QButtonGroup::idToggled, this, [this] { AtualizaBoletos(); });
    connect(btnDadosAdicionais, &QPushButton::clicked, this, [this, protege] { protege([this] { AbreDadosAdicionais(); }); });
    connect(btnPasta, &QPushButton::clicked, this, [this, protege] { protege([this] { EscolhePasta(); }); });
    connect(PerfilCnab, &QComboBox::activated, this, [this, protege] { protege([this] { BuscaFinCNABDef(); }); });
    connect(kxDir, &QLineEdit::editingFinished, this, [this] { m_dm->Diretorio = kxDir->text().trimmed(); });
    connect(percentualMoraDia, &QLineEdit::editingFinished, this, [this] {
        TKxDecimal v;
        if (!LeValor(percentualMoraDia->text(), &v) || v.Sign() < 0 || v > TKxDecimal(100, 0)) {
            Mensagem(QString::fromUtf8("% Mora ao dia inválido: informe um valor de 0,00 a 100,00."));
            percentualMoraDia->setFocus();
            return;
        }
        percentualMoraDia->setText(FormatByMask(QStringLiteral("0.00"), v.ToDouble()));
    });
    connect(dbgTitulos, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_preenchendo || item->column() != colSeleciona)
            return;
        AtualizaSelecao(item->row(), item->checkState() == Qt::Checked);
        SetCanContinue(!m_selecionados.isEmpty());
    });
    connect(dbgTitulos, &QTableWidget::currentCellChanged, this, [this](int linha) { LinhaAtual(linha); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
}

TprocCNABEnvio::~TprocCNABEnvio() = default;

void TprocCNABEnvio::FormCreate()
{
    // The settings are read before the first page runs.
    m_ambiente = new TEnvironmentPesist(this);
    TmainProcess::FormCreate();
}

void TprocCNABEnvio::CarregaPerfis()
{
    PerfilCnab->clear();
    TKxDataSet* perfis = DmEDI()->qSelCNABDef;
    perfis->Close();
    perfis->SetParamByName(QStringLiteral("FK_EMPRESAS"), RunTimeSession()->GetERPInfo()->IdEmpresa);
    perfis->Open();
    for (perfis->First(); !perfis->Eof(); perfis->Next())
        PerfilCnab->addItem(perfis->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
                            perfis->FieldByName(QStringLiteral("PK_CNABDEF"))->AsLargeInt());
    perfis->Close();
    PerfilCnab->setCurrentIndex(PerfilCnab->count() > 0 ? 0 : -1);
}

void TprocCNABEnvio::CarregaOpcoes()
{
    if (!m_ambiente)
        return;
    const QVariant simulacao = m_ambiente->ReadValue(QStringLiteral("Simulacao"));
    if (simulacao.isValid() && !simulacao.isNull())
        Simulacao->setChecked(simulacao.toBool());
    const QVariant opcao = m_ambiente->ReadValue(QStringLiteral("rgGerarBoletos"));
    bool ok = false;
    const int indice = opcao.toInt(&ok);
    if (ok && indice > -1 && indice < 3)
        SetOpcaoBoletos(indice);
    AtualizaBoletos();
}

void TprocCNABEnvio::GravaOpcoes()
{
    if (!m_ambiente)
        return;
    m_ambiente->SetValue(QStringLiteral("Simulacao"), QStringLiteral("boolean"), Simulacao->isChecked());
    m_ambiente->SetValue(QStringLiteral("rgGerarBoletos"), QStringLiteral("integer"), OpcaoBoletos());
    m_ambiente->Save();
}

int TprocCNABEnvio::OpcaoBoletos() const
{
    return qMax(0, m_opcoesBoletos->checkedId());
}

void TprocCNABEnvio::SetOpcaoBoletos(int opcao)
{
    if (QAbstractButton* b = m_opcoesBoletos->button(opcao))
        b->setChecked(true);
    AtualizaBoletos();
}

void TprocCNABEnvio::AtualizaBoletos()
{
    pnlBoletos->setEnabled(!Simulacao->isChecked());
    btnDadosAdicionais->setEnabled(OpcaoBoletos() != 0);
}

void TprocCNABEnvio::AtualizaFiltros(bool porVencimento)
{
    CheckBoxVencimento->setChecked(porVencimento);
    CheckBoxEmissao->setChecked(!porVencimento);
    grpVencimento->setEnabled(porVencimento);
    grpEmissao->setEnabled(!porVencimento);
}

void TprocCNABEnvio::BuscaFinCNABDef(bool avisa)
{
    if (PerfilCnab->currentIndex() < 0) {
        if (avisa)
            CaixaMensagem(kSemPerfil, QString::fromUtf8("Atenção"), MB_ICONHAND, MB_OK);
        return;
    }
    kxDir->setText(m_dm->PastaDoPerfil(PerfilCnab->currentData().toLongLong()));
    m_dm->Diretorio = kxDir->text().trimmed();
}

void TprocCNABEnvio::EscolhePasta()
{
    const QString pasta = SelectFolder(kxDir->text().trimmed(), this);
    if (pasta.isEmpty())
        return;
    kxDir->setText(pasta);
    m_dm->Diretorio = pasta;
}

void TprocCNABEnvio::AbreDadosAdicionais()
{
    auto* dados = new TFrmEnviarBoletoDados(this);
    try {
        dados->CreateForm();
        KxExecModal(dados);
    } catch (...) {
        delete dados;
        throw;
    }
    delete dados;
}

void TprocCNABEnvio::ProcessPage()
{
    const int pagina = pgcProcess->currentIndex();
    if (pagina == 0) {
        FechaTitulos();
        CarregaOpcoes();
        // No box when the company has no profile yet: the next page refuses.
        BuscaFinCNABDef(false);
    } else if (pagina == 1) {
        m_gerado = false;
        if (PerfilCnab->currentText().isEmpty()) {
            CaixaMensagem(kSemPerfil, QString::fromUtf8("Atenção"), MB_ICONHAND, MB_OK);
            pgcProcess->setCurrentIndex(0);
            PerfilCnab->setFocus();
            SetCanContinue(false);
            return;
        }
        m_dm->OutrasEmpresas = m_outrasPermitidas && chkTitOutEmp->isChecked();
        CarregaTitulos();
    } else if (pagina == 2) {
        GeraArquivo();
    } else if (pagina == 3) {
        Resumo->SetRtf(TextToRTF(m_dm->GetLog()));
    }
}

void TprocCNABEnvio::ValidateToContinue(QWidget* pagina)
{
    if (pagina == tbsPrimeiro)
        SetCanContinue(PerfilCnab->currentIndex() >= 0);
    else if (pagina == m_pagTitulos)
        SetCanContinue(!m_selecionados.isEmpty());
    else if (pagina == m_pagGerando)
        SetCanContinue(false);
}

void TprocCNABEnvio::btContinuarClick()
{
    const int pagina = pgcProcess->currentIndex();
    if (pagina == 0 && Simulacao->isChecked()) {
        Mensagem(QString::fromUtf8("Atenção, a opção SIMULAÇÃO está marcada."));
    } else if (pagina == 1) {
        if (!frmInstrucoes->ValidaDados())
            return;
        // Answered No, the next page writes nothing; a failed saving stops here.
        ConfirmaEnvio();
    } else if (pagina == 3) {
        GravaOpcoes();
    }
    TmainProcess::btContinuarClick();
}

void TprocCNABEnvio::FechaTitulos()
{
    m_preenchendo = true;
    dbgTitulos->setRowCount(0);
    m_preenchendo = false;
    m_selecionados.clear();
    m_total = TKxDecimal(0, 2);
    frmInstrucoes->SetTitulo(0);
}

void TprocCNABEnvio::CarregaTitulos()
{
    FechaTitulos();
    TKxDecimal mora;
    if (!LeValor(percentualMoraDia->text(), &mora))
        mora = TKxDecimal(0, 2);
    m_dm->PercMoraDia = mora.ToDouble();
    const bool porVencimento = CheckBoxVencimento->isChecked();
    m_dm->DataInicial = porVencimento ? dtInicial->date() : EmissaoInicial->date();
    m_dm->DataFinal = porVencimento ? dtFinal->date() : EmissaoFinal->date();
    m_dm->FiltroVencimento = porVencimento;
    m_dm->Simulacao = Simulacao->isChecked();
    m_dm->GerarBoletos = m_boletosPermitidos && !Simulacao->isChecked() ? OpcaoBoletos() : 0;
    m_dm->Diretorio = kxDir->text().trimmed();
    m_dm->SelecionaPerfil(PerfilCnab->currentData().toLongLong());
    m_dm->SelecionaTitulos(QString::fromLatin1(kTiposCobranca[qBound(0, cboTipoCob->currentIndex(), 2)]));
    frmInstrucoes->CarregaInstrucoes();

    const QHash<qint64, QString> situacoes = m_dm->DescricoesSituacao();

    m_preenchendo = true;
    const int n = m_dm->TitulosCount();
    dbgTitulos->setRowCount(n);
    const QString mascara = ValueMask();
    for (int i = 0; i < n; ++i) {
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        marca->setCheckState(Qt::Unchecked);
        marca->setData(Qt::UserRole, m_dm->Titulo(i, QStringLiteral("PK_CREC")));
        dbgTitulos->setItem(i, colSeleciona, marca);
        const auto texto = [&](int coluna, const QString& t) {
            auto* item = new QTableWidgetItem(t);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            dbgTitulos->setItem(i, coluna, item);
        };
        texto(colTitulo, kxsql::Text(m_dm->Titulo(i, QStringLiteral("TITULO_NUMERO_DOC"))));
        texto(colVencimento,
              m_dm->Titulo(i, QStringLiteral("TITULO_VENCIMENTO")).toDate().toString(QStringLiteral("dd/MM/yyyy")));
        texto(colValor, FormatByMask(mascara, Valor(m_dm->Titulo(i, QStringLiteral("TITULO_VALOR"))).ToDouble()));
        texto(colEmissao,
              m_dm->Titulo(i, QStringLiteral("TITULO_EMISSAO")).toDate().toString(QStringLiteral("dd/MM/yyyy")));
        texto(colSituacao, situacoes.value(kxsql::Key(m_dm->Titulo(i, QStringLiteral("FK_SITUACAO")))));
        dbgTitulos->item(i, colValor)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Titles already released to the bank come ticked.
    for (int i = 0; i < n; ++i)
        if (kxsql::Key(m_dm->Titulo(i, QStringLiteral("FK_SITUACAO"))) == 2) {
            dbgTitulos->item(i, colSeleciona)->setCheckState(Qt::Checked);
            AtualizaSelecao(i, true);
        }
    m_preenchendo = false;
    AtualizaTotal();
    if (n > 0)
        dbgTitulos->setCurrentCell(0, colTitulo);
    LinhaAtual(n > 0 ? 0 : -1);
}

void TprocCNABEnvio::LinhaAtual(int linha)
{
    if (linha >= 0 && linha < dbgTitulos->rowCount() && dbgTitulos->item(linha, colSeleciona))
        frmInstrucoes->SetTitulo(dbgTitulos->item(linha, colSeleciona)->data(Qt::UserRole).toLongLong());
    else
        frmInstrucoes->SetTitulo(0);
}

bool TprocCNABEnvio::Selecionado(int linha) const
{
    const QTableWidgetItem* item = dbgTitulos->item(linha, colSeleciona);
    return item && item->checkState() == Qt::Checked;
}

void TprocCNABEnvio::SetSelecionado(int linha, bool marcado)
{
    if (QTableWidgetItem* item = dbgTitulos->item(linha, colSeleciona))
        item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

void TprocCNABEnvio::AtualizaSelecao(int linha, bool selecionado)
{
    const QTableWidgetItem* item = dbgTitulos->item(linha, colSeleciona);
    if (!item)
        return;
    const qint64 chave = item->data(Qt::UserRole).toLongLong();
    const TKxDecimal valor = Valor(m_dm->Titulo(linha, QStringLiteral("TITULO_VALOR")));
    if (selecionado && !m_selecionados.contains(chave)) {
        m_selecionados.append(chave);
        m_total = m_total + valor;
    } else if (!selecionado && m_selecionados.contains(chave)) {
        m_selecionados.removeAll(chave);
        m_total = m_total - valor;
    }
    AtualizaTotal();
}

void TprocCNABEnvio::AtualizaTotal()
{
    EdtTotal->setText(QStringLiteral("Selec.: %1, Total: %2")
                          .arg(m_selecionados.size())
                          .arg(FormatByMask(QStringLiteral("R$ 0,.00"), m_total.ToDouble())));
}

void TprocCNABEnvio::MarcaTodos(bool marca)
{
    m_preenchendo = true;
    for (int i = 0; i < dbgTitulos->rowCount(); ++i)
        SetSelecionado(i, marca);
    m_preenchendo = false;
    for (int i = 0; i < dbgTitulos->rowCount(); ++i)
        AtualizaSelecao(i, marca);
    AtualizaTotal();
    SetCanContinue(!m_selecionados.isEmpty());
}

bool TprocCNABEnvio::ConfirmaEnvio()
{
    m_envioConfirmado = true;
    const int resposta = CaixaMensagem(
        QStringLiteral("Os titulos Selecionados serão enviados para o arquivo de Remessa e posteriormente para o "
                       "banco.\r\n")
            + EdtTotal->text() + QStringLiteral("\r\nDeseja proseguir com a geração do Arquivo de Remessa ?"),
        QString::fromUtf8("Atenção"), MB_ICONQUESTION, MB_YESNO);
    if (resposta != IDYES) {
        m_envioConfirmado = false;
        return false;
    }
    try {
        m_dm->GravaSelecao(m_selecionados);
    } catch (...) {
        // Every title rolled back: the wizard stays on the titles.
        m_envioConfirmado = false;
        KxShowError(std::current_exception());
        throw EKxAbort();
    }
    return true;
}

void TprocCNABEnvio::GeraArquivo()
{
    if (!m_envioConfirmado || m_gerado)
        return;
    m_envioConfirmado = false;
    try {
        TKxDecimal valor;
        if (!LeValor(ValorBoleto->text(), &valor) || valor.Sign() < 0)
            throw EKxError(QString::fromUtf8("-Valor do Boleto inválido!"));
        m_dm->ValorBoleto = valor;
        m_dm->Diretorio = kxDir->text().trimmed();
        pbProgresso->setValue(0);
        m_dm->GeraRemessa();
    } catch (...) {
        // Nothing was written: the user goes back and tries again.
        KxShowError(std::current_exception());
        return;
    }
    m_gerado = true;
    Mensagem(m_dm->Simulacao ? QString::fromUtf8("Simulação Concluída! Os Títulos não sofreram modificações.")
                             : QStringLiteral("Processo Terminado!"));
    EnviaBoletos();
    // The summary ends the process: the file cannot be written twice.
    SetPodeVoltar(false);
    TmainProcess::btContinuarClick();
}

void TprocCNABEnvio::EnviaBoletos()
{
    const TdmCNABProcEnv::TBoletosRemessa& b = m_dm->Boletos();
    if (!b.Pedido || b.Chaves.isEmpty())
        return;
    TDM* dm = DM();
    QAction* acao = dm ? dm->FindAction(QStringLiteral("actFinRecEnviarBoleto")) : nullptr;
    if (!dm || !dm->MsgStack() || !acao)
        return;
    QVariantList chaves;
    for (const qint64 c : b.Chaves)
        chaves << c;
    QVariantList nossos;
    for (const auto& [chave, numero] : b.NossosNumeros)
        nossos << QVariant(QVariantList{chave, numero});
    // The slip screen reads: the e-mail flag, the late-payment rate per day,
    // "V" (due date) or "E" (issue date), the period, the written keys and the
    // our numbers as (key, number) pairs.
    dm->MsgStack()->Push(TMsgObject(nullptr), QStringLiteral("frmEnviarBoleto"),
                         {QStringLiteral("REMESSACNAB"), b.EnviaEmail, b.PercMoraDia, b.Tipo, b.DataInicial,
                          b.DataFinal, chaves, nossos});
    const QVariant tag = acao->data();
    const QString dica = acao->toolTip();
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setToolTip(dica);
        acao->setData(tag);
        throw;
    }
    acao->setToolTip(dica);
    acao->setData(tag);
}
