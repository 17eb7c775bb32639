#include "procpagforenvio.h"

#include "dmedi.h"
#include "dmpagforenv.h"
#include "mancpaginstrpagto.h"

#include "fincpag.h"

#include "checkalcada.h"
#include "checkautorizacao.h"
#include "erpinfo.h"
#include "fincampos.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdateutils.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "selectfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace procpagforenvio {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

const char* const kForaAlcada = "-O Título está fora da Alçada do Colaborador!";

// Situations a title may be sent in: approved (1), or released to the bank by
// an earlier choice (2). The others the view offers wait for an approval.
bool Enviavel(int situacao)
{
    return situacao == 1 || situacao == 2;
}

TKxEdit* CampoData(QWidget* pai, const char* nome)
{
    auto* e = new TKxEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetMascara(QStringLiteral("!99/99/9999;1; "));
    e->setMaxLength(10);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    return e;
}

QDateEdit* NovoPicker(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

QLineEdit* Leitura(QWidget* pai, QGridLayout* g, int linha, const char* rotulo, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    g->addWidget(new QLabel(U(rotulo), pai), linha, 0);
    g->addWidget(e, linha, 1);
    return e;
}

}  // namespace procpagforenvio

TprocPagForEnvio::TprocPagForEnvio(QWidget* parent) : TmainProcess(parent), m_dm(new TdmPagForEnv(this))
{
    using namespace procpagforenvio;
    setObjectName(QStringLiteral("procPagForEnvio"));
    SetCaption(U("Pagamento Eletrônico - Envio"));
    setMaximumSize(1000, 760);
    resize(820, 640);

    qConta = new TKxDataSet(this);
    qConta->setObjectName(QStringLiteral("qConta"));
    {
        TKxFieldDef d;
        d.Name = QStringLiteral("FK_ContaCorrente");
        d.DataType = ftInteger;
        qConta->FieldDefs() = {d};
    }
    auto* dsConta = new TKxDataSource(this);
    dsConta->SetDataSet(qConta);

    // ---- page 0
    pgcProcess->setTabText(0, U("Seleção de Titulos"));
    auto* v0 = new QVBoxLayout(tbsPrimeiro);
    auto* grpPerfil = new QGroupBox(U(" Seleção de Perfil de Pag-For "), tbsPrimeiro);
    auto* gp = new QGridLayout(grpPerfil);
    Perfil = new QComboBox(grpPerfil);
    Perfil->setObjectName(QStringLiteral("Perfil"));
    chkSomentePerfil = new QCheckBox(U("Carregar Somente Títulos do Perfil Selecionado"), grpPerfil);
    chkSomentePerfil->setObjectName(QStringLiteral("chkSomentePerfil"));
    gp->addWidget(new QLabel(QStringLiteral("Perfil"), grpPerfil), 0, 0);
    gp->addWidget(Perfil, 0, 1);
    gp->addWidget(chkSomentePerfil, 1, 0, 1, 2);
    v0->addWidget(grpPerfil);

    auto* gc = new QHBoxLayout;
    FK_ContaCorrente = new TKxLocateCode(tbsPrimeiro);
    FK_ContaCorrente->setObjectName(QStringLiteral("FK_ContaCorrente"));
    FK_ContaCorrente->LocateTable = QStringLiteral("viewallcontacorrente");
    FK_ContaCorrente->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
    FK_ContaCorrente->SetLocateSearchFields(QStringLiteral("Conta"));
    FK_ContaCorrente->SetLocateDisplayField(QStringLiteral("Conta"));
    FK_ContaCorrente->SetLocateWhere(QStringLiteral("Ativo = '1'"));
    FK_ContaCorrente->SetDataSource(dsConta);
    FK_ContaCorrente->SetDataField(QStringLiteral("FK_ContaCorrente"));
    gc->addWidget(new QLabel(U("Conta Corrente para Baixa do Título"), tbsPrimeiro));
    gc->addWidget(FK_ContaCorrente, 1);
    v0->addLayout(gc);

    auto* grpDatas = new QGroupBox(U(" Intervalo de Vencimento"), tbsPrimeiro);
    auto* gd = new QHBoxLayout(grpDatas);
    dtInicial = CampoData(grpDatas, "dtInicial");
    DTPdtInicial = NovoPicker(grpDatas, "DTPdtInicial");
    dtFinal = CampoData(grpDatas, "dtFinal");
    DTPdtFinal = NovoPicker(grpDatas, "DTPdtFinal");
    gd->addWidget(new QLabel(QStringLiteral("De"), grpDatas));
    gd->addWidget(dtInicial);
    gd->addWidget(DTPdtInicial);
    gd->addWidget(new QLabel(U("Até"), grpDatas));
    gd->addWidget(dtFinal);
    gd->addWidget(DTPdtFinal);
    gd->addStretch(1);
    v0->addWidget(grpDatas);

    auto* grpPasta = new QGroupBox(QStringLiteral(" Pasta "), tbsPrimeiro);
    auto* gpa = new QGridLayout(grpPasta);
    kxDir = new QLineEdit(grpPasta);
    kxDir->setObjectName(QStringLiteral("kxDir"));
    btnPasta = new QPushButton(QStringLiteral("..."), grpPasta);
    btnPasta->setObjectName(QStringLiteral("btnPasta"));
    edtNomeArquivo = new QLineEdit(grpPasta);
    edtNomeArquivo->setObjectName(QStringLiteral("edtNomeArquivo"));
    edtNomeArquivo->setVisible(false);
    gpa->addWidget(new QLabel(U("Pasta onde Arquivo será Gerado:"), grpPasta), 0, 0, 1, 2);
    gpa->addWidget(kxDir, 1, 0);
    gpa->addWidget(btnPasta, 1, 1);
    v0->addWidget(grpPasta);

    auto* grpAtencao = new QGroupBox(U(" Atenção "), tbsPrimeiro);
    auto* aviso = new QLabel(
        U("- Para ser selecionado o Fornecedor do título precisa possuir um endereço padrão\n\n"
          "- O Título deve possuir Saldo à Pagar\n\n"
          "- O Título deve estar com status Pendente em aberto, Análise de Alçada, Análise de Controladoria ou \n"
          "Análise Fiscal\n\n"
          "- A instrução de pagamento deve estar com Situação 0 ou 1 ou com Tipo de movimento Alteração"),
        grpAtencao);
    aviso->setWordWrap(true);
    (new QVBoxLayout(grpAtencao))->addWidget(aviso);
    v0->addWidget(grpAtencao);
    v0->addStretch(1);

    // ---- page 1
    m_pagTitulos = AdicionaPagina(U("Títulos Pendentes >>"));
    auto* v1 = new QVBoxLayout(m_pagTitulos);
    dsTitulos = new TKxDataSource(this);
    dsTitulos->SetDataSet(m_dm->qTitulo);
    dbg = new TKxDbGrid(m_pagTitulos);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->SetDataSource(dsTitulos);
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    {
        TKxDbGridColumn enviar;
        enviar.FieldName = QStringLiteral("Check");
        enviar.Title = QStringLiteral("Enviar");
        enviar.Width = 50;
        enviar.Alignment = Qt::AlignCenter;
        dbg->Columns() << enviar;
        const struct {
            const char* campo;
            const char* titulo;
            int largura;
        } colunas[] = {{"TITULO_NUMERO", "Título", 90},
                       {"TITULO_VALOR", "Valor", 80},
                       {"TITULO_VENCIMENTO", "Vencimento", 80},
                       {"TITULO_DESCONTO", "Desconto", 70},
                       {"TITULO_DESCONTO_DATA_LIMITE", "Data Limite Desc.", 90},
                       {"FK_CLIFOR", "Cód.", 50},
                       {"FOR_NOME", "Fornecedor", 200}};
        for (const auto& c : colunas)
            dbg->Columns() << TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(c.campo), U(c.titulo), c.largura);
        dbg->SetCheckField(true);
        dbg->ColumnsChanged();
    }
    v1->addWidget(dbg, 2);
    auto* botoes = new QHBoxLayout;
    btMarcarTodos = new QPushButton(QStringLiteral("&Marcar Todos"), m_pagTitulos);
    btMarcarTodos->setObjectName(QStringLiteral("btMarcarTodos"));
    btDesmarcarTodos = new QPushButton(QStringLiteral("&Desmarcar Todos"), m_pagTitulos);
    btDesmarcarTodos->setObjectName(QStringLiteral("btDesmarcarTodos"));
    botoes->addWidget(btMarcarTodos);
    botoes->addWidget(btDesmarcarTodos);
    botoes->addStretch(1);
    pnlLegenda = new QGroupBox(m_pagTitulos);
    pnlLegenda->setObjectName(QStringLiteral("pnlLegenda"));
    auto* hLegenda = new QHBoxLayout(pnlLegenda);
    for (const auto& [texto, cor] : {std::pair{"Aguardando Autorização", "blue"}, std::pair{"Fora da Alçada", "red"},
                                     std::pair{"Liberados ou dentro da Alçada", "green"}}) {
        auto* l = new QLabel(U(texto), pnlLegenda);
        l->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(cor)));
        hLegenda->addWidget(l);
    }
    pnlLegenda->setVisible(false);
    botoes->addWidget(pnlLegenda);
    v1->addLayout(botoes);
    frmInstrucao = new TmanCPagInstrPagto(m_pagTitulos);
    frmInstrucao->setObjectName(QStringLiteral("frmInstrucao"));
    v1->addWidget(frmInstrucao, 1);
    StatusBar = new QLabel(m_pagTitulos);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFrameShape(QFrame::StyledPanel);
    StatusBar->setStyleSheet(QStringLiteral("color: red"));
    v1->addWidget(StatusBar);

    // ---- page 2
    m_pagGerando = AdicionaPagina(U("Gerando Arquivo de Remessa >>"));
    auto* v2 = new QVBoxLayout(m_pagGerando);
    ProgressBar = new QProgressBar(m_pagGerando);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    v2->addStretch();
    v2->addWidget(ProgressBar);
    v2->addStretch();

    // ---- page 3
    m_pagResumo = AdicionaPagina(U("Resumo do Títulos @FIM"));
    auto* g3 = new QGridLayout(m_pagResumo);
    edtValorTotal = Leitura(m_pagResumo, g3, 0, "Valor Total de Títulos:", "edtValorTotal");
    edtQtdTotal = Leitura(m_pagResumo, g3, 1, "Quantidade Total de Títulos:", "edtQtdTotal");
    edtSequencia = Leitura(m_pagResumo, g3, 2, "Sequencia de Envio:", "edtSequencia");
    edtArquivo = Leitura(m_pagResumo, g3, 3, "Nome do Arquivo:", "edtArquivo");
    edtPasta = Leitura(m_pagResumo, g3, 4, "Pasta:", "edtPasta");
    g3->setRowStretch(5, 1);

    pnlObjetivoPagina->setMinimumHeight(pnlObjetivoPagina->minimumSizeHint().height());
    pnlObjetivoPagina->setMaximumHeight(
        qMax(pnlObjetivoPagina->maximumHeight(), pnlObjetivoPagina->minimumSizeHint().height()));

    // ---- events
    const auto protege = [](auto&& f) {
        KxProtege([&] {
            f();
        });
    };
    m_dm->OnProgresso = [this](TdmPagForEnv* dm) { ProgressBar->setValue(dm->Progresso); };
    frmInstrucao->SetFormatText(m_dm->Formato());
    // A change made to the instruction unticks its title: it is checked again when ticked.
    frmInstrucao->OnDadosChange = [this](TKxDataSource*, TKxField*) {
        if (m_dm->qTitulo->Active() && dbg->GetRowSelected())
            dbg->SetRowSelected(false);
    };
    dsTitulos->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo)
            TituloAtualMudou();
    };
    dbg->OnAfterSelect = [this](TKxDbGrid*) { dbgAfterSelect(); };
    dbg->OnAfterState = [this](bool marcado) {
        if (marcado)
            VerificaMarcado();
        ValidateToContinue(m_pagTitulos);
    };
    dbg->OnRowTextColor = [this](int linha) { return CorDoTitulo(linha); };
    dbg->OnBeforeMask = [](TKxField*, QColor&, QString& texto, bool, const TKxDbGridColumn& coluna) {
        if (coluna.FieldName != QLatin1String("TITULO_VALOR"))
            return;
        bool ok = false;
        const double valor = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            texto = FormatMoney(valor);
    };
    connect(btMarcarTodos, &QPushButton::clicked, this, [this, protege] { protege([this] { MarcarTodos(); }); });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this] { DesmarcarTodos(); });
    connect(Perfil, &QComboBox::currentIndexChanged, this, [this, protege] {
        protege([this] { AtualizaNome(); });
        ValidateToContinue(tbsPrimeiro);
    });
    connect(kxDir, &QLineEdit::editingFinished, this, [this, protege] { protege([this] { VerificaPasta(); }); });
    connect(btnPasta, &QPushButton::clicked, this, [this, protege] { protege([this] { EscolhePasta(); }); });
    for (const auto& par : {qMakePair(dtInicial, DTPdtInicial), qMakePair(dtFinal, DTPdtFinal)}) {
        TKxEdit* campo = par.first;
        QDateEdit* picker = par.second;
        campo->OnExit = [this, campo, picker, protege](QWidget*) {
            protege([&] { SaidaData(campo, picker); });
            ValidateToContinue(tbsPrimeiro);
        };
        connect(picker, &QDateEdit::dateChanged, this, [this, campo, picker] {
            if (m_sincronizando)
                return;
            m_sincronizando = true;
            campo->setText(KxDateToStr(picker->date()));
            m_sincronizando = false;
            ValidateToContinue(tbsPrimeiro);
        });
    }
    FK_ContaCorrente->OnExit = [this](QWidget*) { ValidateToContinue(tbsPrimeiro); };
}

TprocPagForEnvio::~TprocPagForEnvio()
{
    dbg->OnAfterSelect = nullptr;
    dbg->OnAfterState = nullptr;
    dsTitulos->OnDataChange = nullptr;
    frmInstrucao->OnDadosChange = nullptr;
    // The data module (and its layout) may go before the frame among the children.
    frmInstrucao->SetFormatText(nullptr);
}

void TprocPagForEnvio::FormCreate()
{
    TotalPagar = TKxDecimal(0, 4);
    const QDate hoje = fincampos::AgoraServidor(TKxConnection::GetDefault()).date();
    m_sincronizando = true;
    for (const auto& par : {qMakePair(dtInicial, DTPdtInicial), qMakePair(dtFinal, DTPdtFinal)}) {
        par.first->setText(KxDateToStr(hoje));
        par.second->setDate(hoje);
    }
    m_sincronizando = false;
    CarregaPerfis();
    if (CheckAlcada()->TipoEmUso(1)) {
        UsaAlcada = true;
        TipoAlcada = 1;
        TipoDocAlcada = 20;
        AtividadeAlcada = QStringLiteral("actFinBaixaPag");
    } else {
        UsaAlcada = CheckAlcada()->TipoEmUso(3);
        TipoAlcada = 3;
        TipoDocAlcada = 22;
        AtividadeAlcada = QStringLiteral("actFinPagForEnvio");
    }
    pnlLegenda->setVisible(UsaAlcada);
    TitulosForaAlcada.clear();
    TitulosAguardando.clear();
    qConta->Close();
    qConta->CreateDataSet();
    qConta->Append();
    TmainProcess::FormCreate();
    ValidateToContinue(tbsPrimeiro);
}

void TprocPagForEnvio::CarregaPerfis()
{
    const QSignalBlocker bloqueio(Perfil);
    Perfil->clear();
    TKxDataSet* perfis = DmEDI()->qSelPagForDef;
    perfis->Close();
    perfis->SetParamByName(QStringLiteral("FK_EMPRESAS"), RunTimeSession()->GetERPInfo()->IdEmpresa);
    perfis->Open();
    for (perfis->First(); !perfis->Eof(); perfis->Next())
        Perfil->addItem(perfis->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
                        perfis->FieldByName(QStringLiteral("PK_PAGFORDEF"))->AsLargeInt());
    perfis->Close();
    Perfil->setCurrentIndex(Perfil->count() > 0 ? 0 : -1);
    AtualizaNome();
}

void TprocPagForEnvio::AtualizaNome(const QDate& hoje)
{
    if (Perfil->currentIndex() < 0) {
        edtNomeArquivo->clear();
        return;
    }
    const auto linhas = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT arq_sequencia, arq_caminho FROM FinPagForDef WHERE PK_PAGFORDEF=:PK_PAGFORDEF"),
        {{QStringLiteral("PK_PAGFORDEF"), Perfil->currentData().toLongLong()}});
    if (linhas.isEmpty())
        return;
    edtNomeArquivo->setText(TdmPagForEnv::NomePrevia(hoje, linhas[0][0].toInt() + 1));
    kxDir->setText(kxsql::Text(linhas[0][1]).trimmed());
    m_dm->Diretorio = kxDir->text();
}

void TprocPagForEnvio::VerificaPasta()
{
    const QString pasta = kxDir->text().trimmed();
    m_dm->Diretorio = pasta;
    if (pasta.isEmpty() || !QDir(pasta).exists()) {
        kxDir->setFocus();
        throw EKxError(QString::fromUtf8("-Pasta não encontrada!"));
    }
}

void TprocPagForEnvio::EscolhePasta()
{
    const QString pasta = SelectFolder(kxDir->text().trimmed(), this);
    if (pasta.isEmpty())
        return;
    kxDir->setText(pasta);
    VerificaPasta();
}

qint64 TprocPagForEnvio::ContaBaixa() const
{
    if (!qConta->Active())
        return 0;
    TKxField* f = qConta->FieldByName(QStringLiteral("FK_ContaCorrente"));
    return f->IsNull() ? 0 : f->AsLargeInt();
}

void TprocPagForEnvio::SetContaBaixa(qint64 conta)
{
    if (qConta->State() == dsBrowse)
        qConta->Edit();
    qConta->FieldByName(QStringLiteral("FK_ContaCorrente"))->SetAsLargeInt(conta);
    ValidateToContinue(tbsPrimeiro);
}

QDate TprocPagForEnvio::Data(const TKxEdit* campo)
{
    QDate data;
    if (!KxTryStrToDate(campo->text().trimmed(), &data) || !data.isValid())
        return {};
    return data;
}

void TprocPagForEnvio::SaidaData(TKxEdit* campo, QDateEdit* picker)
{
    const QDate data = Data(campo);
    if (!data.isValid())
        return;
    m_sincronizando = true;
    campo->setText(KxDateToStr(data));
    picker->setDate(data);
    m_sincronizando = false;
}

bool TprocPagForEnvio::PodeComecar() const
{
    return Data(dtInicial).isValid() && Data(dtFinal).isValid() && Perfil->currentIndex() >= 0 && ContaBaixa() != 0;
}

void TprocPagForEnvio::ValidateToContinue(QWidget* pagina)
{
    if (pagina == tbsPrimeiro) {
        if (pgcProcess->currentWidget() == tbsPrimeiro)
            SetCanContinue(PodeComecar());
    } else if (pagina == m_pagTitulos) {
        if (pgcProcess->currentWidget() == m_pagTitulos)
            SetCanContinue(dbg->SelectedCount() > 0);
    } else if (pagina == m_pagGerando) {
        SetCanContinue(false);
    }
}

void TprocPagForEnvio::ProcessPage()
{
    const QWidget* pagina = pgcProcess->currentWidget();
    if (pagina == tbsPrimeiro) {
        // The next entry into the titles selects them again.
        m_dm->qTitulo->Close();
        SetPodeVoltar(true);
    } else if (pagina == m_pagTitulos) {
        CarregaTitulos();
    } else if (pagina == m_pagGerando) {
        GeraArquivo();
    } else if (pagina == m_pagResumo) {
        MostraResumo();
    }
}

void TprocPagForEnvio::btContinuarClick()
{
    const QWidget* pagina = pgcProcess->currentWidget();
    if (pagina == tbsPrimeiro) {
        try {
            VerificaPasta();
        } catch (...) {
            KxShowError(std::current_exception());
            return;
        }
    } else if (pagina == m_pagTitulos && !GravaSelecao(true)) {
        return;
    }
    TmainProcess::btContinuarClick();
}

void TprocPagForEnvio::btVoltarClick()
{
    if (pgcProcess->currentWidget() == m_pagTitulos && !GravaSelecao(false))
        return;
    TmainProcess::btVoltarClick();
}

void TprocPagForEnvio::CarregaTitulos()
{
    m_dm->SomenteTitulosPerfil = chkSomentePerfil->isChecked();
    TKxDataSet* titulos = m_dm->qTitulo;
    if (!titulos->Active()) {
        m_dm->DataInicial = Data(dtInicial);
        m_dm->DataFinal = Data(dtFinal);
        m_dm->SelecionaPerfil(Perfil->currentData().toLongLong());
        frmInstrucao->SetBancoFixo(m_dm->NroBanco());
        frmInstrucao->SetDataSet(m_dm->qCPagInstrPagto);
        frmInstrucao->SetDadosTitulo(titulos);
        m_dm->SelecionaTitulos(QString());
        m_dm->qCPagInstrPagto->SetFiltered(true);
        dbg->SelectAllRows(false);
        dbg->Rebind();
    }
    m_dm->CarregaLayoutEnvio();
    VerificaAlcadas();
    AtualizaTotal();
    TituloAtualMudou();
}

void TprocPagForEnvio::VerificaAlcadas()
{
    if (!UsaAlcada)
        return;
    TKxDataSet* ds = m_dm->qTitulo;
    dbg->SelectAllRows(false);
    TotalPagar = TKxDecimal(0, 4);
    TitulosForaAlcada.clear();
    TitulosAguardando.clear();
    if (!ds->Active() || ds->IsEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TKxBookmark atual = ds->GetBookmark();
    ds->DisableControls();
    const auto restaura = [&] {
        ds->EnableControls();
        ds->GotoBookmark(atual);
        QApplication::restoreOverrideCursor();
    };
    try {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const qint64 chave = ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
            // The exact value, cents included, is checked against the limit.
            if (!CheckAlcada()->VerificaOuSolicita(TipoAlcada, TipoDocAlcada, chave,
                                                   ds->FieldByName(QStringLiteral("TITULO_VALOR"))->AsBCD(),
                                                   ds->FieldByName(QStringLiteral("TITULO_NUMERO"))->AsString().trimmed(),
                                                   AtividadeAlcada, QString(), false))
                TitulosForaAlcada.insert(chave);
            if (CheckAutorizacao()->Solicitado(chave, TipoDocAlcada, AtividadeAlcada, TKxDecimal()))
                TitulosAguardando.insert(chave);
        }
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
}

QColor TprocPagForEnvio::CorDoTitulo(int linha) const
{
    TKxDataSet* ds = m_dm->qTitulo;
    if (!ds->Active() || linha < 0 || linha >= ds->RecordCount())
        return {};
    const int situacao = ds->ValueAt(linha, ds->FieldByName(QStringLiteral("FK_SITUACAO"))->Index()).toInt();
    // Waiting for an approval: listed, but it cannot go.
    if (!procpagforenvio::Enviavel(situacao))
        return QColor(Qt::darkGray);
    if (!UsaAlcada)
        return {};
    const qint64 chave = ds->ValueAt(linha, ds->FieldByName(QStringLiteral("PK_CPAG"))->Index()).toLongLong();
    if (!TitulosForaAlcada.contains(chave))
        return QColor(Qt::darkGreen);
    return TitulosAguardando.contains(chave) ? QColor(Qt::blue) : QColor(Qt::red);
}

void TprocPagForEnvio::TituloAtualMudou()
{
    TKxDataSet* ds = m_dm->qTitulo;
    if (!ds->Active() || ds->IsEmpty()) {
        frmInstrucao->SetTitulo(0);
        return;
    }
    frmInstrucao->SetTitulo(ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt());
    frmInstrucao->SetFornecedor(ds->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt());
}

void TprocPagForEnvio::AtualizaTotal()
{
    StatusBar->setText(QStringLiteral("Pagar: ") + FormatMoney(TotalPagar.ToDouble()));
}

void TprocPagForEnvio::dbgAfterSelect()
{
    using procpagforenvio::U;
    TKxDataSet* ds = m_dm->qTitulo;
    if (!ds->Active() || ds->IsEmpty())
        return;
    const bool marcado = dbg->GetRowSelected();
    const TKxDecimal valor = ds->FieldByName(QStringLiteral("TITULO_VALOR"))->AsBCD();
    TotalPagar = marcado ? TotalPagar + valor : TotalPagar - valor;
    if (TotalPagar < TKxDecimal(0, 4))
        TotalPagar = TKxDecimal(0, 4);
    AtualizaTotal();
    ValidateToContinue(m_pagTitulos);
    if (!marcado)
        return;
    const qint64 chave = ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    const int situacao = ds->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger();
    if (!procpagforenvio::Enviavel(situacao)) {
        dbg->SetRowSelected(false);
        const QString descricao = TfinCPag::DescricaoSituacao(situacao).trimmed();
        const QString nome = descricao.isEmpty() ? QString::number(situacao) : descricao;
        throw EKxError(U("-O Título está na situação \"%1\" e não pode ser enviado ao banco!").arg(nome));
    }
    if (UsaAlcada && TitulosForaAlcada.contains(chave)) {
        dbg->SetRowSelected(false);
        throw EKxError(U(procpagforenvio::kForaAlcada));
    }
}

bool TprocPagForEnvio::VerificaMarcado()
{
    if (!dbg->GetRowSelected())
        return true;
    TituloAtualMudou();
    TKxDataSet* instrucoes = m_dm->qCPagInstrPagto;
    if (instrucoes->State() == dsEdit || instrucoes->State() == dsInsert)
        instrucoes->Post();
    if (!instrucoes->Active() || instrucoes->IsEmpty()) {
        CaixaMensagem(QString::fromUtf8("Informações inválidas!"), QString::fromUtf8("Atenção"), MB_ICONEXCLAMATION,
                      MB_OK);
        dbg->SetRowSelected(false);
        return false;
    }
    if (!frmInstrucao->Valida(instrucoes)) {
        dbg->SetRowSelected(false);
        return false;
    }
    return true;
}

void TprocPagForEnvio::MarcaAtual(bool marca)
{
    dbg->SetRowSelected(marca);
    if (marca)
        VerificaMarcado();
    ValidateToContinue(m_pagTitulos);
}

void TprocPagForEnvio::MarcarTodos()
{
    TKxDataSet* ds = m_dm->qTitulo;
    if (!ds->Active() || ds->IsEmpty())
        return;
    const TKxBookmark atual = ds->GetBookmark();
    const auto restaura = [&] {
        ds->GotoBookmark(atual);
        TituloAtualMudou();
        ValidateToContinue(m_pagTitulos);
        dbg->viewport()->update();
    };
    try {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            // Titles waiting for an approval are passed over.
            if (!procpagforenvio::Enviavel(ds->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger()))
                continue;
            if (dbg->GetRowSelected())
                continue;
            dbg->SetRowSelected(true);
            if (!VerificaMarcado())
                break;
        }
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
}

void TprocPagForEnvio::DesmarcarTodos()
{
    TotalPagar = TKxDecimal(0, 4);
    dbg->SelectAllRows(false);
    AtualizaTotal();
    ValidateToContinue(m_pagTitulos);
}

QList<qint64> TprocPagForEnvio::Marcados() const
{
    QList<qint64> chaves;
    TKxDataSet* ds = m_dm->qTitulo;
    if (!ds->Active())
        return chaves;
    const int coluna = ds->FieldByName(QStringLiteral("PK_CPAG"))->Index();
    for (int linha = 0; linha < ds->RecordCount(); ++linha)
        if (dbg->RowTicked(linha))
            chaves << ds->ValueAt(linha, coluna).toLongLong();
    return chaves;
}

bool TprocPagForEnvio::GravaSelecao(bool avancando)
{
    TKxDataSet* ds = m_dm->qTitulo;
    if (!ds->Active())
        return true;
    const QList<qint64> marcados = Marcados();
    if (avancando) {
        TKxDataSet* instrucoes = m_dm->qCPagInstrPagto;
        if (instrucoes->State() == dsEdit || instrucoes->State() == dsInsert)
            instrucoes->Post();
        const int colChave = ds->FieldByName(QStringLiteral("PK_CPAG"))->Index();
        const int colNumero = ds->FieldByName(QStringLiteral("TITULO_NUMERO"))->Index();
        QSet<qint64> comInstrucao;
        {
            const bool filtrado = instrucoes->Filtered();
            instrucoes->DisableControls();
            instrucoes->SetFiltered(false);
            for (instrucoes->First(); !instrucoes->Eof(); instrucoes->Next())
                comInstrucao.insert(instrucoes->FieldByName(QStringLiteral("FK_CPAG"))->AsLargeInt());
            instrucoes->SetFiltered(filtrado);
            instrucoes->EnableControls();
        }
        QString semInstrucao;
        for (int linha = 0; linha < ds->RecordCount(); ++linha)
            if (dbg->RowTicked(linha) && !comInstrucao.contains(ds->ValueAt(linha, colChave).toLongLong()))
                semInstrucao += ds->ValueAt(linha, colNumero).toString().trimmed() + QStringLiteral(", ");
        if (!semInstrucao.isEmpty()) {
            Mensagem(QString::fromUtf8("Atenção, Os titulos a seguir estão sem as Informações necessarias: \r\n") +
                     semInstrucao);
            return false;
        }
    }
    try {
        m_dm->GravaSelecao(marcados, edtNomeArquivo->text());
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    TituloAtualMudou();
    return true;
}

void TprocPagForEnvio::GeraArquivo()
{
    QStringList chaves;
    for (qint64 chave : Marcados())
        chaves << QString::number(chave);
    m_dm->qTitulo->Close();
    m_dm->qCPagInstrPagto->SetFiltered(false);
    dbg->SelectAllRows(false);
    m_dm->SelecionaTitulos(chaves.join(QLatin1Char(',')));
    m_dm->ContaBaixa = ContaBaixa();
    m_dm->Diretorio = kxDir->text().trimmed();
    m_dm->GeraRemessa();
    CaixaMensagem(QStringLiteral("Processo Terminado!"), QString::fromUtf8("Atenção"), MB_ICONEXCLAMATION, MB_OK);
    NextPage();
}

void TprocPagForEnvio::MostraResumo()
{
    edtQtdTotal->setText(QString::number(m_dm->QtdTitulos));
    edtValorTotal->setText(m_dm->ValorTotal.ToString());
    edtSequencia->setText(QString::number(m_dm->SequenciaArquivo));
    edtArquivo->setText(m_dm->NomeArquivo());
    edtPasta->setText(QDir::toNativeSeparators(m_dm->Formato()->Diretorio));
    SetPodeVoltar(false);
    btVoltar->setEnabled(false);
    btVoltar->setVisible(false);
}
