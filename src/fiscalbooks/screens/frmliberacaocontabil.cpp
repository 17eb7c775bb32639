#include "frmliberacaocontabil.h"

#include "config.h"
#include "dmcom.h"
#include "dmgr.h"
#include "finlibctbe.h"
#include "formlauncher.h"
#include "htmlhandle.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "session.h"
#include "empresa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace frmliberacaocontabil {

QWidget* NovaPagina(QTabWidget* paginas, const char* nome, const QString& titulo)
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QString::fromLatin1(nome));
    new QVBoxLayout(pagina);
    paginas->addTab(pagina, titulo);
    return pagina;
}

QBoxLayout* Layout(QWidget* w)
{
    return static_cast<QBoxLayout*>(w->layout());
}

bool PlataformaWeb()
{
    return GetConfigGeral()->GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1");
}

int Chave(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

}  // namespace frmliberacaocontabil


TfrmLibCtbe::TfrmLibCtbe(QWidget* parent) : TGRFrmPadraoWizard(parent), m_proc(std::make_unique<TProcLibCtbe>())
{
    using namespace frmliberacaocontabil;
    setObjectName(QStringLiteral("frmLibCtbe"));
    setWindowTitle(QStringLiteral("Liberação Contabil"));
    resize(900, 600);
    m_dsLanc = new TKxDataSource(this);
    m_dsCC = new TKxDataSource(this);

    // 1. the choices
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Assistente para liberação contábil"));
    Label2->setText(QStringLiteral("Preencha as informações abaixo e pressione &Avançar."));
    auto* inicio = Layout(tsBegin);
    auto* linha = new QHBoxLayout;
    auto* forma = new QGroupBox(QStringLiteral("Forma de liberação"), tsBegin);
    auto* formaLayout = new QVBoxLayout(forma);
    rbBaixa = new QRadioButton(QStringLiteral("Baixa"), forma);
    rbBaixa->setObjectName(QStringLiteral("rbBaixa"));
    rbBaixa->setChecked(true);
    rbProv = new QRadioButton(QStringLiteral("Provisão / Notas"), forma);
    rbProv->setObjectName(QStringLiteral("rbProv"));
    formaLayout->addWidget(rbBaixa);
    formaLayout->addWidget(rbProv);
    linha->addWidget(forma);
    auto* registros = new QGroupBox(QStringLiteral("Registros a liberar"), tsBegin);
    auto* regLayout = new QVBoxLayout(registros);
    const auto caixa = [registros, regLayout](const char* nome, const QString& texto, bool marcada) {
        auto* c = new QCheckBox(texto, registros);
        c->setObjectName(QString::fromLatin1(nome));
        c->setChecked(marcada);
        regLayout->addWidget(c);
        return c;
    };
    cbLibCP = caixa("cbLibCP", QStringLiteral("Contas a Pagar"), true);
    cbLibCR = caixa("cbLibCR", QStringLiteral("Contas a Receber"), true);
    cbLancCC = caixa("cbLancCC", QStringLiteral("Lançamentos diretos em C/C"), true);
    cbEstoque = caixa("cbEstoque", QStringLiteral("Lançamentos por Notas de Saída"), false);
    cbNotaEntrada = caixa("cbNotaEntrada", QStringLiteral("Lançamentos por Notas de Entrada"), false);
    linha->addWidget(registros);
    inicio->addLayout(linha);
    auto* malha = new QGroupBox(QStringLiteral("Malha Contábil"), tsBegin);
    auto* malhaLayout = new QHBoxLayout(malha);
    lcbMalha = new QComboBox(malha);
    lcbMalha->setObjectName(QStringLiteral("lcbMalha"));
    malhaLayout->addWidget(lcbMalha);
    inicio->addWidget(malha);
    auto* filtros = new QGroupBox(QStringLiteral("Filtros"), tsBegin);
    auto* filtrosLayout = new QFormLayout(filtros);
    lcbEmpresa = new QComboBox(filtros);
    lcbEmpresa->setObjectName(QStringLiteral("lcbEmpresa"));
    filtrosLayout->addRow(QStringLiteral("Empresa"), lcbEmpresa);
    for (auto [edit, nome, rotulo] : {std::tuple{&edDataInicial, "edDataInicial", "Data Inicial"},
                                      std::tuple{&edDataFinal, "edDataFinal", "Data Final"}}) {
        *edit = new QDateEdit(filtros);
        (*edit)->setObjectName(QString::fromLatin1(nome));
        (*edit)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        (*edit)->setCalendarPopup(true);
        filtrosLayout->addRow(QString::fromLatin1(rotulo), *edit);
    }
    inicio->addWidget(filtros);
    auto* base = new QGroupBox(QStringLiteral("Gerar Lançamentos à partir de"), tsBegin);
    auto* baseLayout = new QHBoxLayout(base);
    rbCodigo = new QRadioButton(QStringLiteral("Código"), base);
    rbCodigo->setObjectName(QStringLiteral("rbCodigo"));
    rbCodigo->setChecked(true);
    rbReferencia = new QRadioButton(QStringLiteral("Referência"), base);
    rbReferencia->setObjectName(QStringLiteral("rbReferencia"));
    baseLayout->addWidget(rbCodigo);
    baseLayout->addWidget(rbReferencia);
    inicio->addWidget(base);
    inicio->addStretch(1);
    connect(rbBaixa, &QRadioButton::toggled, this, [this] { rbBaixaClick(); });
    rbBaixaClick();

    // 2. the run
    tsProc = NovaPagina(Pages, "tsProc", QStringLiteral("Processando..."));
    Layout(tsProc)->addWidget(new QLabel(QStringLiteral("Aguarde enquando o assistente gera os lançamento contábeis..."), tsProc));
    auto* status = new QGroupBox(QStringLiteral("Status"), tsProc);
    auto* statusLayout = new QVBoxLayout(status);
    lbStatus = new QLabel(status);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    Prog = new QProgressBar(status);
    Prog->setObjectName(QStringLiteral("Prog"));
    statusLayout->addWidget(lbStatus);
    statusLayout->addWidget(Prog);
    Layout(tsProc)->addWidget(status);
    Layout(tsProc)->addStretch(1);

    // 3. the review
    tsVis = NovaPagina(Pages, "tsVis", QStringLiteral("Visualizar Lançamentos/Log"));
    auto* revisao = new QHBoxLayout;
    auto* lancamentos = new QGroupBox(QStringLiteral("Lançamentos"), tsVis);
    auto* lancLayout = new QVBoxLayout(lancamentos);
    Grid = new TKxDbGrid(lancamentos);
    Grid->setObjectName(QStringLiteral("Grid"));
    const auto col = &TKxDbGridColumn::SomenteLeitura;
    Grid->Columns() = {col(QStringLiteral("ERRO_REG"), QStringLiteral(" "), 20),
                       col(QStringLiteral("CONTA"), QStringLiteral("Conta Contabil"), 110),
                       col(QStringLiteral("VLRDEBITO"), QStringLiteral("Débito"), 90),
                       col(QStringLiteral("VLRCREDITO"), QStringLiteral("Crédito"), 90),
                       col(QStringLiteral("DATA"), QStringLiteral("Data"), 80),
                       col(QStringLiteral("DOCTO"), QStringLiteral("Documento"), 100)};
    lancLayout->addWidget(Grid, 3);
    memoHistorico = new QPlainTextEdit(lancamentos);
    memoHistorico->setObjectName(QStringLiteral("memoHistorico"));
    memoHistorico->setReadOnly(true);
    memoHistorico->setMaximumHeight(60);
    lancLayout->addWidget(memoHistorico);
    revisao->addWidget(lancamentos, 3);
    auto* direita = new QVBoxLayout;
    auto* rateio = new QGroupBox(QStringLiteral("Rateio por Centros de Custo"), tsVis);
    auto* rateioLayout = new QVBoxLayout(rateio);
    GridCC = new TKxDbGrid(rateio);
    GridCC->setObjectName(QStringLiteral("GridCC"));
    GridCC->Columns() = {col(QStringLiteral("Codigo"), QStringLiteral("Custo"), 90),
                         col(QStringLiteral("VALOR"), QStringLiteral("Valor Rateio"), 90),
                         col(QStringLiteral("CC"), QStringLiteral("Descricao"), 160)};
    // The last column shows the centre's description instead of its key.
    GridCC->OnBeforeMask = [this](TKxField*, QColor&, QString& text, bool, const TKxDbGridColumn& c) {
        if (c.Title != QLatin1String("Descricao") || !GridCC->DataSet() || GridCC->MaskRow() < 0)
            return;
        TKxField* cc = GridCC->DataSet()->FindField(QStringLiteral("CC"));
        const int chave = cc ? GridCC->DataSet()->ValueAt(GridCC->MaskRow(), cc->Index()).toInt() : 0;
        auto it = m_descricoesCC.constFind(chave);
        if (it == m_descricoesCC.constEnd()) {
            const auto linhas = kxsql::Select(GetDefaultConnection(),
                                              QStringLiteral("SELECT DESCRICAO FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = :K"),
                                              {{QStringLiteral("K"), chave}});
            it = m_descricoesCC.insert(chave, linhas.isEmpty() ? QString() : linhas.first().value(0).toString());
        }
        text = *it;
    };
    rateioLayout->addWidget(GridCC);
    direita->addWidget(rateio, 2);
    auto* legenda = new QGroupBox(QStringLiteral("Legenda"), tsVis);
    auto* legLayout = new QVBoxLayout(legenda);
    RadioButton1 = new QRadioButton(QStringLiteral("Todos os registros"), legenda);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    // Each symbol's button with its explanation beside it, wrapped.
    const auto simbolo = [legenda, legLayout](const char* nome, QStyle::StandardPixmap icone, const QString& texto) {
        auto* linha = new QHBoxLayout;
        auto* botao = new QRadioButton(legenda);
        botao->setObjectName(QString::fromLatin1(nome));
        botao->setIcon(legenda->style()->standardIcon(icone));
        auto* rotulo = new QLabel(texto, legenda);
        rotulo->setWordWrap(true);
        linha->addWidget(botao);
        linha->addWidget(rotulo, 1);
        legLayout->addLayout(linha);
        return botao;
    };
    RadioButton2 = simbolo("RadioButton2", QStyle::SP_MessageBoxCritical,
                           QStringLiteral("Registros marcados com este símbolo apresentam erro e não serão liberados."));
    RadioButton3 = simbolo("RadioButton3", QStyle::SP_MessageBoxWarning,
                           QStringLiteral("Este símbolo indica que há inconsistências no registro, mas mesmo assim ele "
                                          "pode ser liberado."));
    legLayout->addWidget(RadioButton1);
    for (QRadioButton* r : {RadioButton2, RadioButton3, RadioButton1}) {
        connect(r, &QRadioButton::toggled, this, [this](bool marcado) {
            if (marcado)
                KxProtege([this] { FiltraLancamentos(); });
        });
    }
    direita->addWidget(legenda);
    Msg = new QPlainTextEdit(tsVis);
    Msg->setObjectName(QStringLiteral("Msg"));
    Msg->setReadOnly(true);
    Msg->setMaximumHeight(90);
    Msg->hide();
    direita->addWidget(Msg);
    revisao->addLayout(direita, 2);
    Layout(tsVis)->addLayout(revisao);
    Grid->OnBeforeMask = [this](TKxField* field, QColor& color, QString& text, bool selected, const TKxDbGridColumn& c) {
        TKxClientDataSet* ds = Grid->DataSet();
        const int linha = Grid->MaskRow();
        if (!ds || linha < 0)
            return;
        const auto valor = [ds, linha](const char* nome) {
            TKxField* f = ds->FindField(QString::fromLatin1(nome));
            return f ? ds->ValueAt(linha, f->Index()) : QVariant();
        };
        if (!selected)
            color = valor("MULTIPLO").toInt() % 2 == 1 ? QApplication::palette().toolTipBase().color()
                                                       : QApplication::palette().base().color();
        const QString nome = c.FieldName.toUpper();
        if ((nome == QLatin1String("VLRDEBITO") || nome == QLatin1String("VLRCREDITO")) &&
            (valor(nome.toLatin1().constData()).isNull() || valor(nome.toLatin1().constData()).toDouble() == 0))
            text.clear();
        if (nome == QLatin1String("ERRO_REG"))
            text = !valor("ERRO_REG").toString().trimmed().isEmpty() ? QStringLiteral("\u2716")
                   : !valor("ALERTA").toString().trimmed().isEmpty() ? QStringLiteral("\u26A0")
                                                                      : QString();
        Q_UNUSED(field);
    };
    Grid->OnRowTextColor = [this](int linha) -> QColor {
        TKxClientDataSet* ds = Grid->DataSet();
        if (!ds || linha < 0)
            return QColor();
        TKxField* erro = ds->FindField(QStringLiteral("ERRO_REG"));
        TKxField* total = ds->FindField(QStringLiteral("TOTALIZADOR"));
        if (erro && !ds->ValueAt(linha, erro->Index()).toString().trimmed().isEmpty())
            return QColor(Qt::red);
        if (total && ds->ValueAt(linha, total->Index()).toBool())
            return QColor(Qt::darkGreen);
        return QColor();
    };

    // 4. the printed review
    TabSheet1 = NovaPagina(Pages, "TabSheet1", QStringLiteral("Imprimir"));
    Browser = new QTextBrowser(TabSheet1);
    Browser->setObjectName(QStringLiteral("Browser"));
    Layout(TabSheet1)->addWidget(Browser);
    BitBtn1 = new QPushButton(QStringLiteral("&Imprimir"), TabSheet1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    Layout(TabSheet1)->addWidget(BitBtn1, 0, Qt::AlignRight);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { KxProtege([this] { BitBtn1Click(); }); });

    // 5. the destination
    tsSelDest = NovaPagina(Pages, "tsSelDest", QStringLiteral("Selecionar destino"));
    auto* destino = new QGroupBox(QStringLiteral("Layout Destino"), tsSelDest);
    auto* destLayout = new QHBoxLayout(destino);
    rbExpContabi = new QRadioButton(QStringLiteral("Layout EDI colunado"), destino);
    rbExpContabi->setObjectName(QStringLiteral("rbExpContabi"));
    rbExpContabi->setChecked(true);
    tbExpOutros = new QRadioButton(QStringLiteral("Outro sistema"), destino);
    tbExpOutros->setObjectName(QStringLiteral("tbExpOutros"));
    tbSCI = new QRadioButton(QStringLiteral("Contábil SCI"), destino);
    tbSCI->setObjectName(QStringLiteral("tbSCI"));
    for (QRadioButton* r : {rbExpContabi, tbExpOutros, tbSCI}) {
        destLayout->addWidget(r);
        connect(r, &QRadioButton::toggled, this, [this] { tbExpOutrosClick(); });
    }
    Layout(tsSelDest)->addWidget(destino);
    GroupBox8 = new QGroupBox(tsSelDest);
    GroupBox8->setObjectName(QStringLiteral("GroupBox8"));
    auto* g8 = new QFormLayout(GroupBox8);
    auto* layoutLinha = new QHBoxLayout;
    fk_edi = new QComboBox(GroupBox8);
    fk_edi->setObjectName(QStringLiteral("fk_edi"));
    btnEditLayContabi = new QPushButton(QStringLiteral("Editar Layout"), GroupBox8);
    btnEditLayContabi->setObjectName(QStringLiteral("btnEditLayContabi"));
    btnEditLayContabi->setVisible(TScreenRegistry::IsRegistered(QStringLiteral("TmanLayOutEDI")));
    connect(btnEditLayContabi, &QPushButton::clicked, this, [this] { KxProtege([this] { btnEditLayContabiClick(); }); });
    layoutLinha->addWidget(fk_edi, 1);
    layoutLinha->addWidget(btnEditLayContabi);
    g8->addRow(QStringLiteral("Layout"), layoutLinha);
    edPrimeiroLancamento = new QLineEdit(GroupBox8);
    edPrimeiroLancamento->setObjectName(QStringLiteral("edPrimeiroLancamento"));
    edPrimeiroLancamento->setInputMask(QStringLiteral("0000000;_"));
    edPrimeiroLote = new QLineEdit(GroupBox8);
    edPrimeiroLote->setObjectName(QStringLiteral("edPrimeiroLote"));
    edPrimeiroLote->setInputMask(QStringLiteral("0000000;_"));
    g8->addRow(QStringLiteral("Número do Primeiro Lançamento:"), edPrimeiroLancamento);
    g8->addRow(QStringLiteral("Número do Primeiro Lote:"), edPrimeiroLote);
    Layout(tsSelDest)->addWidget(GroupBox8);
    auto* nome = new QGroupBox(QStringLiteral("Nome do arquivo"), tsSelDest);
    auto* nomeLayout = new QHBoxLayout(nome);
    nomeLayout->addWidget(new QLabel(QStringLiteral("Salvar em:"), nome));
    edPath = new QLineEdit(nome);
    edPath->setObjectName(QStringLiteral("edPath"));
    connect(edPath, &QLineEdit::textEdited, this, [this](const QString& texto) {
        if (texto.contains(QLatin1Char(','))) {
            const int pos = edPath->cursorPosition();
            edPath->setText(QString(texto).replace(QLatin1Char(','), QLatin1Char('.')));
            edPath->setCursorPosition(pos);
        }
    });
    SpeedButton1 = new QPushButton(QStringLiteral("..."), nome);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        const QString arquivo = QFileDialog::getSaveFileName(
            this, QString(), edPath->text(), QStringLiteral("Arquivos texto (*.txt *.TXT);;Todos os arquivos (*)"));
        if (!arquivo.isEmpty())
            edPath->setText(arquivo);
    });
    nomeLayout->addWidget(edPath, 1);
    nomeLayout->addWidget(SpeedButton1);
    Layout(tsSelDest)->addWidget(nome);
    Layout(tsSelDest)->addStretch(1);

    // 6. the export, 7. the end
    tsExpContabi = NovaPagina(Pages, "tsExpContabi", QStringLiteral("Exportando para o CONTABI"));
    auto* statusExp = new QGroupBox(QStringLiteral("Status"), tsExpContabi);
    auto* statusExpLayout = new QVBoxLayout(statusExp);
    lbStatExpCTB = new QLabel(statusExp);
    lbStatExpCTB->setObjectName(QStringLiteral("lbStatExpCTB"));
    ProgExpCTB = new QProgressBar(statusExp);
    ProgExpCTB->setObjectName(QStringLiteral("ProgExpCTB"));
    statusExpLayout->addWidget(lbStatExpCTB);
    statusExpLayout->addWidget(ProgExpCTB);
    Layout(tsExpContabi)->addWidget(statusExp);
    Layout(tsExpContabi)->addStretch(1);
    tsFim = NovaPagina(Pages, "tsFim", QStringLiteral("Finalizar"));
    Layout(tsFim)->addWidget(new QLabel(
        QStringLiteral("O arquivo foi gerado com sucesso! Clique em Finalizar para fechar esta janela."), tsFim));
    Layout(tsFim)->addStretch(1);

    m_proc->OnEtapa = [this](quint8 etapa) { MostraEtapa(etapa); };
    m_proc->OnProgresso = [this](int posicao, int total) { AtualizaProgresso(posicao, total); };
    m_proc->OnLancamentoScroll = [this](TKxDataSet*) { MostraMensagens(); };
}

TfrmLibCtbe::~TfrmLibCtbe()
{
    if (m_proc) {
        m_proc->OnLancamentoScroll = nullptr;
        m_proc->OnEtapa = nullptr;
        m_proc->OnProgresso = nullptr;
    }
    m_dsLanc->SetDataSet(nullptr);
    m_dsCC->SetDataSet(nullptr);
}

void TfrmLibCtbe::FormCreate()
{
    using namespace frmliberacaocontabil;
    TGRFrmPadraoWizard::FormCreate();
    TKxConnection* conexao = GetDefaultConnection();
    const QDate hoje = conexao ? conexao->DATE() : QDate::currentDate();
    edDataInicial->setDate(hoje);
    edDataFinal->setDate(hoje);
    m_proc->MetaDados = DMGR()->Meta;
    if (PlataformaWeb())
        BitBtn1->setText(QStringLiteral("Carregar no Browser"));
    m_criado = true;
}

void TfrmLibCtbe::FormShow()
{
    using namespace frmliberacaocontabil;
    TGRFrmPadraoWizard::FormShow();
    CarregaMalhas();
    CarregaEmpresas();
    CarregaLayouts();
    tsBeginShow();
}

void TfrmLibCtbe::FormActivate()
{
    using namespace frmliberacaocontabil;
    TGRFrmPadraoWizard::FormActivate();
    tsBeginShow();
}

void TfrmLibCtbe::CarregaMalhas()
{
    using namespace frmliberacaocontabil;
    const int atual = Chave(lcbMalha);
    lcbMalha->clear();
    for (const auto& l : kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT PK_MALHACONTABIL, DESCRICAO FROM "
                                                                            "FINMALHACONTABIL WHERE ATIVA = '1' "
                                                                            "ORDER BY DESCRICAO")))
        lcbMalha->addItem(l.value(1).toString(), l.value(0).toInt());
    lcbMalha->setCurrentIndex(lcbMalha->findData(atual));
}

void TfrmLibCtbe::CarregaEmpresas()
{
    using namespace frmliberacaocontabil;
    lcbEmpresa->clear();
    TKxDataSet* empresas = DmCom()->qSelEmpresa;
    if (!empresas->Active())
        empresas->Open();
    for (empresas->First(); !empresas->Eof(); empresas->Next())
        lcbEmpresa->addItem(empresas->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(),
                            empresas->FieldByName(QStringLiteral("PK_EMPRESAS"))->AsInteger());
    lcbEmpresa->setCurrentIndex(-1);
}

void TfrmLibCtbe::CarregaLayouts()
{
    using namespace frmliberacaocontabil;
    fk_edi->clear();
    for (const auto& l : kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT PK_EDILAYOUT, DESCRICAO FROM ALLEDILAYOUT "
                                                                            "WHERE FK_EDITIPO IN (6, 10) ORDER BY DESCRICAO")))
        fk_edi->addItem(l.value(1).toString().toUpper(), l.value(0).toInt());
    fk_edi->setCurrentIndex(-1);
}

void TfrmLibCtbe::tsBeginShow()
{
    using namespace frmliberacaocontabil;
    if (lcbEmpresa->currentIndex() < 0) {
        TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
        if (empresa)
            lcbEmpresa->setCurrentIndex(lcbEmpresa->findData(empresa->GetFieldAsInteger(TEmpresa::PK_Empresas)));
    }
    if (lcbMalha->count() == 1)
        lcbMalha->setCurrentIndex(0);
}

void TfrmLibCtbe::rbBaixaClick()
{
    using namespace frmliberacaocontabil;
    const bool baixa = rbBaixa->isChecked();
    cbLancCC->setEnabled(baixa);
    cbEstoque->setEnabled(!baixa);
    cbNotaEntrada->setEnabled(!baixa);
    for (QCheckBox* c : {cbLancCC, cbEstoque, cbNotaEntrada})
        if (!c->isEnabled())
            c->setChecked(false);
}

bool TfrmLibCtbe::PodeAvancar(QWidget* nextPage)
{
    using namespace frmliberacaocontabil;
    QStringList erros;
    if (nextPage == tsProc) {
        const bool baixa = rbBaixa->isChecked();
        if (!cbLibCP->isChecked() && !cbLibCR->isChecked() && !(baixa && cbLancCC->isChecked()) &&
            !(!baixa && (cbEstoque->isChecked() || cbNotaEntrada->isChecked()))) {
            erros << QStringLiteral("Selecione pelo menos uma das opções de Registros a liberar:")
                  << QStringLiteral("     Contas a Pagar, Contas a Receber ou Lançamentos .");
        }
        if (Chave(lcbMalha) <= 0)
            erros << QStringLiteral("Selecione a malha que será usada na liberação.");
        if (Chave(lcbEmpresa) <= 0)
            erros << QStringLiteral("Selecione a empresa.");
    } else if (Pages->currentWidget() == tsSelDest) {
        ConfereDestino(erros);
    }
    return !TDMGR::ShowInconsistencies(erros);
}

// The chosen file is never touched here: a scratch file in its folder proves
// the folder writable, and the real file is replaced only by a whole export.
bool TfrmLibCtbe::ConfereDestino(QStringList& erros)
{
    using namespace frmliberacaocontabil;
    const QString caminho = edPath->text().trimmed();
    if (caminho.isEmpty()) {
        erros << QStringLiteral("Informe o nome do arquivo de exportação.");
        return false;
    }
    const QFileInfo info(caminho);
    if (!info.absoluteDir().exists()) {
        erros << QStringLiteral("O caminho informado no arquivo não existe.");
        return false;
    }
    QTemporaryFile teste(info.absoluteDir().filePath(QStringLiteral(".kova-XXXXXX")));
    if (info.fileName().isEmpty() || info.isDir() || !teste.open()) {
        erros << QStringLiteral("O nome de arquivo informado não é válido.")
              << QStringLiteral(" Verifique o nome e o caminho do arquivo.");
        return false;
    }
    return true;
}

void TfrmLibCtbe::PaginaExibida(QWidget* sheet)
{
    using namespace frmliberacaocontabil;
    if (!m_criado)
        return;
    if (sheet == tsBegin)
        tsBeginShow();
    else if (sheet == tsProc)
        KxProtege([this] { tsProcShow(); });
    else if (sheet == tsVis) {
        DesabilitaBotoes({bwVoltar});
        m_dsLanc->SetDataSet(m_proc->DataSet(8));
        m_dsCC->SetDataSet(m_proc->DataSet(9));
        Grid->SetDataSource(m_dsLanc);
        GridCC->SetDataSource(m_dsCC);
        MostraMensagens();
    } else if (sheet == TabSheet1)
        KxProtege([this] { TabSheet1Show(); });
    else if (sheet == tsSelDest) {
        if (edPrimeiroLancamento->text().trimmed().isEmpty())
            edPrimeiroLancamento->setText(QStringLiteral("000001"));
        if (edPrimeiroLote->text().trimmed().isEmpty())
            edPrimeiroLote->setText(QStringLiteral("000003"));
        tbExpOutrosClick();
    } else if (sheet == tsExpContabi)
        KxProtege([this] { tsExpContabiShow(); });
    else if (sheet == tsFim)
        DesabilitaBotoes({bwCancelar});
}

void TfrmLibCtbe::MostraEtapa(quint8 etapa)
{
    using namespace frmliberacaocontabil;
    static const char* const textos[] = {"Inicializando...", "Consultando o banco de dados...", "Processando...",
                                         "Agrupando..."};
    if (etapa < 4)
        lbStatus->setText(QString::fromUtf8(textos[etapa]));
}

void TfrmLibCtbe::AtualizaProgresso(int posicao, int total)
{
    using namespace frmliberacaocontabil;
    Prog->setMaximum(qMax(total, 0));
    Prog->setValue(qBound(0, posicao, qMax(total, 0)));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmLibCtbe::tsProcShow()
{
    using namespace frmliberacaocontabil;
    Prog->setValue(0);
    TProcLibCtbeParams* p = m_proc->Params();
    p->Malha = Chave(lcbMalha);
    p->DataInicial = edDataInicial->date();
    p->DataFinal = edDataFinal->date();
    p->Empresa = Chave(lcbEmpresa);
    p->Baixa = rbBaixa->isChecked();
    quint8 r = 0;
    if (cbLibCP->isChecked())
        r |= rlContasPagar;
    if (cbLibCR->isChecked())
        r |= rlContasReceber;
    if (cbLancCC->isChecked())
        r |= rlMovimentosCC;
    if (cbEstoque->isChecked() || cbNotaEntrada->isChecked())
        r |= rlNotas;
    if (cbEstoque->isChecked())
        r |= rlNotasSaida;
    if (cbNotaEntrada->isChecked())
        r |= rlNotasEntrada;
    if (rbReferencia->isChecked())
        r |= rlReferenciaCliFor;
    p->Registros = r;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DesabilitaBotoes({bwAvancar});
    try {
        m_proc->Executar();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        HabilitaBotoes({bwAvancar});
        throw;
    }
    QApplication::restoreOverrideCursor();
    HabilitaBotoes({bwAvancar});
    PostNavega(NAVEGA_AVANCAR);
}

void TfrmLibCtbe::MostraMensagens()
{
    using namespace frmliberacaocontabil;
    TKxDataSet* e = m_proc->DataSet(8);
    if (!e || e->IsEmpty()) {
        Msg->clear();
        Msg->hide();
        memoHistorico->clear();
        return;
    }
    const QString erro = e->FieldByName(QStringLiteral("ERRO_REG"))->AsString().trimmed();
    const QString alerta = e->FieldByName(QStringLiteral("ALERTA"))->AsString().trimmed();
    memoHistorico->setPlainText(e->FieldByName(QStringLiteral("HISTORICO"))->AsString());
    QStringList partes;
    if (!erro.isEmpty())
        partes << erro;
    if (!alerta.isEmpty())
        partes << alerta;
    Msg->setPlainText(partes.join(QStringLiteral("\r\n")));
    Msg->setVisible(!partes.isEmpty());
}

void TfrmLibCtbe::FiltraLancamentos()
{
    using namespace frmliberacaocontabil;
    TKxDataSet* e = m_proc->DataSet(8);
    if (!e)
        return;
    e->SetFiltered(false);
    if (RadioButton3->isChecked())
        e->SetFilter(QStringLiteral("ALERTA <> '' "));
    else if (RadioButton2->isChecked())
        e->SetFilter(QStringLiteral("ERRO_REG <> '' "));
    else
        e->SetFilter(QString());
    e->SetFiltered(!e->Filter.isEmpty());
    e->First();
    MostraMensagens();
}

QString TfrmLibCtbe::ArquivoListagem()
{
    using namespace frmliberacaocontabil;
    QString pasta = GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    if (pasta.isEmpty() || !QDir(pasta).exists()) {
        pasta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(pasta);
    }
    return QDir(pasta).filePath(QStringLiteral("LctCtb.html"));
}

void TfrmLibCtbe::TabSheet1Show()
{
    using namespace frmliberacaocontabil;
    TKxDataSet* e = m_proc->DataSet(8);
    m_impressao = std::make_unique<TKxDataSet>();
    const auto def = [](const char* nome, TFieldType tipo, int tamanho = 0) {
        TKxFieldDef d;
        d.Name = QString::fromLatin1(nome);
        d.DataType = tipo;
        d.Size = tipo == ftCurrency ? 4 : tamanho;
        return d;
    };
    m_impressao->FieldDefs() = {def("Data", ftDate),          def("Conta", ftString, 30),  def("Historico", ftString, 40),
                                def("Debito", ftCurrency),    def("Credito", ftCurrency), def("Alerta", ftString, 40)};
    m_impressao->CreateDataSet();
    m_impressao->FieldByName(QStringLiteral("Debito"))->DisplayFormat = QStringLiteral("###,###,##0.00");
    m_impressao->FieldByName(QStringLiteral("Credito"))->DisplayFormat = QStringLiteral("###,###,##0.00");
    if (e) {
        const TKxBookmark marca = e->GetBookmark();
        for (e->First(); !e->Eof(); e->Next()) {
            if (e->FieldByName(QStringLiteral("CONTA"))->AsString() == QLatin1String("T O T A L"))
                continue;
            m_impressao->Append();
            const auto poe = [this](const char* campo, const QVariant& valor) {
                TKxField* f = m_impressao->FieldByName(QString::fromLatin1(campo));
                f->SetValue(f->Size() > 0 && f->DataType() == ftString ? valor.toString().left(f->Size()) : valor);
            };
            poe("Data", e->FieldByName(QStringLiteral("DATA"))->Value());
            poe("Conta", e->FieldByName(QStringLiteral("CONTA"))->AsString());
            poe("Historico", e->FieldByName(QStringLiteral("HISTORICO"))->AsString());
            const QString alerta = e->FieldByName(QStringLiteral("ALERTA"))->AsString().trimmed();
            poe("Alerta", alerta.isEmpty() ? e->FieldByName(QStringLiteral("ERRO_REG"))->AsString() : alerta);
            TKxField* credito = e->FieldByName(QStringLiteral("VLRCREDITO"));
            if (!credito->IsNull() && credito->AsCurrency() != 0)
                m_impressao->FieldByName(QStringLiteral("Credito"))->SetAsCurrency(credito->AsCurrency());
            else
                m_impressao->FieldByName(QStringLiteral("Debito"))
                    ->SetAsCurrency(e->FieldByName(QStringLiteral("VLRDEBITO"))->AsCurrency());
            m_impressao->Post();
        }
        if (e->BookmarkValid(marca))
            e->GotoBookmark(marca);
    }
    THtmlHandle html;
    html.BuildReport(m_impressao.get(), QStringLiteral("Conferência de lançamentos contábeis"));
    html.SaveToFile(ArquivoListagem());
    Browser->setHtml(html.Html());
}

void TfrmLibCtbe::BitBtn1Click()
{
    using namespace frmliberacaocontabil;
    const QString arquivo = ArquivoListagem();
    if (PlataformaWeb())
        QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
    else
        THtmlHandle::Exibe(arquivo, QStringLiteral("Conferência de lançamentos contábeis"));
}

void TfrmLibCtbe::tbExpOutrosClick()
{
    using namespace frmliberacaocontabil;
    GroupBox8->setEnabled(!tbExpOutros->isChecked());
}

void TfrmLibCtbe::btnEditLayContabiClick()
{
    using namespace frmliberacaocontabil;
    const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(QStringLiteral("TmanLayOutEDI"));
    if (!entrada)
        return;
    std::unique_ptr<QWidget> editor(entrada->Create(window()));
    editor->setProperty("TipoEDI", 6);
    editor->setProperty("Objetivo", QStringLiteral("Envio"));
    if (auto* padrao = qobject_cast<TGRFrmPadrao*>(editor.get()))
        padrao->CreateForm();
    if (auto* dialogo = qobject_cast<QDialog*>(editor.get()))
        KxExecModal(dialogo);
    editor.reset();
    CarregaLayouts();
}

void TfrmLibCtbe::tsExpContabiShow()
{
    using namespace frmliberacaocontabil;
    const libctbeexporta::TFormaExportacao forma = tbExpOutros->isChecked() ? libctbeexporta::feOutroSistema
                                                   : tbSCI->isChecked()     ? libctbeexporta::feSCI
                                                                            : libctbeexporta::feLayoutEDI;
    ProgExpCTB->setValue(0);
    libctbeexporta::Exporta(*m_proc, forma, edPath->text().trimmed(), Chave(fk_edi), edPrimeiroLancamento->text(),
                            edPrimeiroLote->text(), [this](const QString& texto) {
                                lbStatExpCTB->setText(texto);
                                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                            });
    ProgExpCTB->setValue(ProgExpCTB->maximum());
    PostNavega(NAVEGA_AVANCAR);
}
