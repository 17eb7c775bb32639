#include "mantransferectacorr.h"

#include "titulotelas.h"

#include "dmfinmovctacorr.h"
#include "erpinfo.h"
#include "fechamentosistema.h"
#include "finmovctacorr.h"
#include "finpreferencia.h"
#include "fintransacta.h"
#include "frmdataretorno.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsearchsql.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manapropfinanrateio.h"
#include "runtimesession.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mantransferectacorr {

QString U(const char* texto) { return QString::fromUtf8(texto); }

qint64 Empresa() { return RunTimeSession()->GetERPInfo()->IdEmpresa; }

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

QString Moeda(const TKxDecimal& valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.ToDouble(), 'f', 2);
}

bool ComLinha(TKxDataSet* linhas)
{
    return linhas->Active() && (!linhas->IsEmpty() || linhas->State() == dsInsert);
}

qint64 DaLinha(TKxDataSet* linhas, const char* campo)
{
    if (!ComLinha(linhas))
        return 0;
    TKxField* f = linhas->FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? 0 : f->AsLargeInt();
}

bool Editando(TKxDataSet* linhas)
{
    return linhas->Active() && (linhas->State() == dsEdit || linhas->State() == dsInsert);
}

// Posts the row as the screen wrote it: the rows of a side move with the
// transfer's value as a whole, so the frame's row check has nothing to add.
void PostaSemChecagem(TKxDataSet* linhas)
{
    const auto checagem = linhas->BeforePost;
    linhas->BeforePost = nullptr;
    try {
        linhas->Post();
    } catch (...) {
        linhas->BeforePost = checagem;
        throw;
    }
    linhas->BeforePost = checagem;
}

} // namespace mantransferectacorr

namespace mtc = mantransferectacorr;

TmanTransfereCtaCorr::TmanTransfereCtaCorr(QWidget* parent) : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("manTransfereCtaCorr"));
    SetCaption(mtc::U("Transferência entre Contas Correntes"));
    qTransCta = DmFinMovCtaCorr()->qTransCta;
    TKxDataSource* ds = DmFinMovCtaCorr()->dsTransCta;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral(
        "SELECT t.PK_TRANSCTA AS \"ID\", t.FK_CONTACORRENTEORIG AS \"Conta Origem\", "
        "t.FK_CONTACORRENTEDEST AS \"Conta Destino\", t.DATATRANSF AS \"Data Transferência\", "
        "t.NUMDOCTO AS \"Número Documento\", t.FK_INDICE AS \"Índice\", t.VALORTRANSF AS \"Valor Transferência\", "
        "sit.DESCRICAO AS \"Situação\", t.HISTORICOORIG AS \"Histórico Origem\", "
        "t.HISTORICODEST AS \"Histórico Destino\" "
        "FROM FINTRANSCTA t "
        "LEFT JOIN VIEWALLCONTACORRENTE cta ON t.FK_CONTACORRENTEDEST = cta.PK_CONTACORRENTE "
        "LEFT JOIN FINSITUACAOMOVCTACORR sit ON t.FK_SITUACAO = sit.PK_SITUACAOMOVCTACORR "
        "WHERE t.FK_EMPRESAS = :PK_EMPRESAS ORDER BY t.PK_TRANSCTA")});
    LookUpForm1->ReturnFromField = QStringLiteral("ID");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    auto edit = [](QWidget* pai, TKxDataSource* fonte, const char* nome, const QString& caption, const char* campo) {
        return titulotelas::Edit(fonte, pai, nome, caption, campo);
    };
    auto localiza = [](QWidget* pai, TKxDataSource* fonte, const char* nome, const QString& caption, const char* tabela,
                       const char* chave, const char* busca, const char* campo) {
        // The lookup shows what it is searched by.
        TKxLocateCode* l = titulotelas::Localiza(nullptr, pai, nome, caption, tabela, chave, busca, campo);
        l->SetLocateDisplayField(QString::fromLatin1(busca));
        l->SetDataSource(fonte);
        l->SetDataField(QString::fromLatin1(campo));
        return l;
    };

    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grid = new QGridLayout(pnlDados);
    auto grupo = [this](const QString& titulo, QWidget* campo) {
        auto* g = new QGroupBox(titulo, pnlDados);
        auto* v = new QVBoxLayout(g);
        campo->setParent(g);
        v->addWidget(campo);
        return g;
    };
    FK_CONTACORRENTEORIG = localiza(pnlDados, ds, "FK_CONTACORRENTEORIG", mtc::U("Conta Corrente Débito"),
                                    "ViewAllContaCorrente", "PK_CONTACORRENTE", "Conta", "FK_CONTACORRENTEORIG");
    FK_CONTACORRENTEDEST = localiza(pnlDados, ds, "FK_CONTACORRENTEDEST", mtc::U("Conta Corrente Crédito"),
                                    "ViewAllContaCorrente", "PK_CONTACORRENTE", "Conta", "FK_CONTACORRENTEDEST");
    DATATRANSF = edit(pnlDados, ds, "DATATRANSF", mtc::U("Data Transferência"), "DATATRANSF");
    NUMDOCTO = edit(pnlDados, ds, "NUMDOCTO", mtc::U("Número Docto."), "NUMDOCTO");
    VALORTRANSF = edit(pnlDados, ds, "VALORTRANSF", mtc::U("Valor Transferência"), "VALORTRANSF");
    FK_Indice = localiza(pnlDados, ds, "FK_Indice", mtc::U("Índice"), "ViewAllIndice", "PK_INDICE", "DESCRICAO", "FK_INDICE");
    FK_SITUACAO = localiza(pnlDados, ds, "FK_SITUACAO", mtc::U(" Situação"), "FINSITUACAOMOVCTACORR",
                           "PK_SITUACAOMOVCTACORR", "DESCRICAO", "FK_SITUACAO");
    FK_SITUACAO->setEnabled(false);
    grid->addWidget(grupo(mtc::U(" Origem "), FK_CONTACORRENTEORIG), 0, 0, 1, 2);
    grid->addWidget(grupo(mtc::U(" Destino "), FK_CONTACORRENTEDEST), 0, 2, 1, 2);
    grid->addWidget(DATATRANSF, 1, 0);
    grid->addWidget(NUMDOCTO, 1, 1);
    grid->addWidget(VALORTRANSF, 1, 2);
    grid->addWidget(FK_Indice, 1, 3);
    grid->addWidget(FK_SITUACAO, 2, 0, 1, 2);

    // One side of the transfer: its history, the appropriation and cost
    // centre of its apportionment's current row, and the apportionment itself.
    auto lado = [&](const QString& titulo, const QString& tituloInfo, const char* nomeAba, const char* campoHistorico,
                    const char* sufixo, QTabWidget*& pgc, QWidget*& tsInfo, QWidget*& tsRateio, TLabelDBEdit*& historico,
                    TmanApropFinanRateio*& frame, TKxLocateCode*& apropriacao, TKxLocateCode*& centroCusto,
                    QLabel*& painel) {
        auto* caixa = new QGroupBox(titulo, KxPagDados);
        auto* v = new QVBoxLayout(caixa);
        pgc = new QTabWidget(caixa);
        pgc->setObjectName(QStringLiteral("pgc") + QString::fromLatin1(sufixo));
        v->addWidget(pgc);
        tsInfo = new QWidget(pgc);
        tsInfo->setObjectName(QString::fromLatin1(nomeAba));
        tsRateio = new QWidget(pgc);
        tsRateio->setObjectName(QStringLiteral("tsRateio") + QString::fromLatin1(sufixo));
        pgc->addTab(tsInfo, tituloInfo);
        pgc->addTab(tsRateio, QStringLiteral("Rateios"));
        frame = new TmanApropFinanRateio(tsRateio, qTransCta);
        frame->setObjectName(QStringLiteral("fraRateio") + QString::fromLatin1(sufixo));
        (new QVBoxLayout(tsRateio))->addWidget(frame);
        historico = edit(tsInfo, ds, campoHistorico, mtc::U("Histórico"), campoHistorico);
        auto* apropriacaoLinha = new QWidget(tsInfo);
        auto* sobrepostos = new QGridLayout(apropriacaoLinha);
        sobrepostos->setContentsMargins(0, 0, 0, 0);
        apropriacao = localiza(apropriacaoLinha, frame->dsApropRateio,
                               (QStringLiteral("FK_ApropFinan") + QString::fromLatin1(sufixo)).toLatin1().constData(),
                               mtc::U("Apropriação"), "FinApropFinan", "PK_ApropFinan", "Descricao", "FK_APROPFINAN");
        centroCusto = localiza(tsInfo, frame->dsApropRateio,
                               (QStringLiteral("FK_CentroCusto") + QString::fromLatin1(sufixo)).toLatin1().constData(),
                               QStringLiteral("Centro Custo"), "VIEWAPROP_EM_CCUSTO", "PK_CENTROCUSTO",
                               "DESCRICAO_CUSTO", "FK_CENTROCUSTO");
        painel = new QLabel(mtc::U("VIDE \"RATEIO\" POR APROPRIAÇÃO"), apropriacaoLinha);
        painel->setObjectName(QStringLiteral("pnlAprop") + QString::fromLatin1(sufixo));
        painel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        painel->setAutoFillBackground(true);
        painel->setBackgroundRole(QPalette::ToolTipBase);
        painel->setForegroundRole(QPalette::ToolTipText);
        painel->setAlignment(Qt::AlignCenter);
        painel->setVisible(false);
        sobrepostos->addWidget(apropriacao, 0, 0);
        sobrepostos->addWidget(painel, 0, 0);
        auto* info = new QVBoxLayout(tsInfo);
        info->setContentsMargins(6, 24, 6, 6);
        info->setSpacing(24);
        info->addWidget(historico);
        info->addWidget(apropriacaoLinha);
        info->addWidget(centroCusto);
        info->addStretch(1);
        return caixa;
    };
    QWidget* origem = lado(QStringLiteral("ORIGEM"), mtc::U("Informações de &Débito"), "tsDebito", "HISTORICOORIG", "Orig",
                           pgcOrigem, tsDebito, tsRateioOrig, HISTORICOORIG, fraRateioOrig, FK_ApropFinanOrig,
                           FK_CentroCustoOrig, pnlApropOrig);
    QWidget* destino = lado(QStringLiteral("DESTINO"), mtc::U("Informações de &Crédito"), "tsCredito", "HISTORICODEST",
                            "Dest", pgcDestino, tsCredito, tsRateioDest, HISTORICODEST, fraRateioDest,
                            FK_ApropFinanDest, FK_CentroCustoDest, pnlApropDest);
    auto* lados = new QWidget(KxPagDados);
    auto* linhaLados = new QHBoxLayout(lados);
    linhaLados->setContentsMargins(0, 0, 0, 0);
    linhaLados->addWidget(origem);
    linhaLados->addWidget(destino);

    auto* botoes = new QWidget(KxPagDados);
    auto* linhaBotoes = new QHBoxLayout(botoes);
    btnConciliacao = new QPushButton(mtc::U("&Conciliar Transferência"), botoes);
    btnConciliacao->setObjectName(QStringLiteral("btnConciliacao"));
    btnConciliacao->setToolTip(QStringLiteral("conciliar movimento"));
    btnConciliacao->setEnabled(false);
    linhaBotoes->addWidget(btnConciliacao);
    linhaBotoes->addStretch(1);

    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlDados);
        layout->addWidget(lados, 1);
        layout->addWidget(botoes);
    }

    auto protegido = [](std::function<void()> acao) {
        return [acao] {
            KxProtege([&] {
                acao();
            });
        };
    };
    connect(btnConciliacao, &QPushButton::clicked, this, protegido([this] { btnConciliacaoClick(); }));
    const auto filtroContas = [this](QWidget* campo) {
        static_cast<TKxLocateCode*>(campo)->SetLocateWhere(QStringLiteral("ATIVO = '1' and FK_Empresas = ") +
                                                           QString::number(mtc::Empresa()));
    };
    FK_CONTACORRENTEORIG->OnEnter = filtroContas;
    FK_CONTACORRENTEDEST->OnEnter = filtroContas;
    VALORTRANSF->OnExit = [this](QWidget*) {
        if (EmEdicao())
            ValorTransfExit();
    };
    HISTORICOORIG->OnExit = [this](QWidget*) { HistoricoOrigExit(); };
    const struct {
        TKxLocateCode* apropriacao;
        TKxLocateCode* centroCusto;
        TmanApropFinanRateio* frame;
    } lados2[] = {{FK_ApropFinanOrig, FK_CentroCustoOrig, fraRateioOrig},
                  {FK_ApropFinanDest, FK_CentroCustoDest, fraRateioDest}};
    for (const auto& l : lados2) {
        TmanApropFinanRateio* frame = l.frame;
        TKxLocateCode* centroCusto = l.centroCusto;
        l.apropriacao->OnEnter = [this, frame](QWidget*) { EditaLinha(frame); };
        l.apropriacao->OnExit = [this](QWidget*) { CopiaRateio(); };
        centroCusto->OnEnter = [this, frame, centroCusto](QWidget*) {
            centroCusto->SetLocateWhere(frame->CondicaoCentroCusto());
            EditaLinha(frame);
        };
        if (frame->CentroCustoSemAprop()) {
            centroCusto->LocateTable = QStringLiteral("VIEW_CENTRO_CUSTO");
            centroCusto->SetLocateSearchFields(QStringLiteral("DESCRICAO_CUSTO;Apelido"));
        }
    }
    FK_CentroCustoOrig->OnExit = [this](QWidget*) { CopiaRateio(); };
}

TmanTransfereCtaCorr::~TmanTransfereCtaCorr() = default;

void TmanTransfereCtaCorr::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qTransCta);
    m_movimento = std::make_unique<TfinMovCtaCorr>();
    m_transCta = m_movimento->TransCta();
    m_transCta->SetValidQry(qTransCta);
    m_preferencia = std::make_unique<TfinPreferencia>();
    m_preferencia->SetValidQry(qTransCta);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

void TmanTransfereCtaCorr::FormShow()
{
    TFormPadraoSql::FormShow();
    if (m_pesquisaFeita || m_somenteTransferencia)
        return;
    m_pesquisaFeita = true;
    KxProtege([&] {
        TKxSearchParam& p = LookUpForm1->Parameters().ParamByName(QStringLiteral("PK_EMPRESAS"));
        p.DataType = ftLargeint;
        p.Value = mtc::Empresa();
        LookUpForm1->Execute();
    });
}

void TmanTransfereCtaCorr::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qTransCta->Close();
    TFormPadraoSql::closeEvent(event);
}

void TmanTransfereCtaCorr::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    if (params.size() < 2 || params[0].toString().compare(QStringLiteral("ConsultaTransCta"), Qt::CaseInsensitive) != 0)
        return;
    bool ok = false;
    const qint64 chave = params[1].toString().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    m_chave = QString::number(chave);
    m_somenteTransferencia = true;
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetPaginaAtiva(KxPageControl->indexOf(KxPagDados));
}

void TmanTransfereCtaCorr::KxPagPesquisaShow()
{
    TFormPadraoSql::KxPagPesquisaShow();
    m_chave.clear();
    fraRateioOrig->qApropRateio->Close();
    fraRateioDest->qApropRateio->Close();
    qTransCta->Close();
}

void TmanTransfereCtaCorr::KxPagDadosShow()
{
    TFormPadraoSql::KxPagDadosShow();
    if (m_chave.isEmpty()) {
        const QString escolhida = LookUpForm1->GetFieldValue(QStringLiteral("ID")).trimmed();
        m_chave = escolhida.isEmpty() ? QStringLiteral("-1") : escolhida;
    }
    AbreTransferencia();
}

bool TmanTransfereCtaCorr::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanTransfereCtaCorr::EmEdicao() const
{
    return qTransCta->Active() && (qTransCta->State() == dsEdit || qTransCta->State() == dsInsert);
}

qint64 TmanTransfereCtaCorr::Inteiro(const char* campo) const
{
    if (!qTransCta->Active() || (qTransCta->IsEmpty() && qTransCta->State() != dsInsert))
        return 0;
    TKxField* f = qTransCta->FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? 0 : f->AsLargeInt();
}

TKxDecimal TmanTransfereCtaCorr::Valor() const
{
    if (!qTransCta->Active() || (qTransCta->IsEmpty() && qTransCta->State() != dsInsert))
        return TKxDecimal(0, 2);
    TKxField* f = qTransCta->FieldByName(QStringLiteral("VALORTRANSF"));
    return f->IsNull() ? TKxDecimal(0, 2) : f->AsBCD().Rescaled(2);
}

void TmanTransfereCtaCorr::AbreTransferencia()
{
    fraRateioOrig->qApropRateio->Close();
    fraRateioDest->qApropRateio->Close();
    qTransCta->Close();
    qTransCta->SetParamByName(QStringLiteral("PK_TRANSCTA"), m_chave.toLongLong());
    qTransCta->Open();
    ConfiguraRateios();
    MostraRateio();
    btnConciliacao->setEnabled(!qTransCta->IsEmpty() && Inteiro("FK_SITUACAO") == SitMovAberto);
    HabilitaEdicao(false);
}

void TmanTransfereCtaCorr::ConfiguraRateios()
{
    const qint64 chave = qTransCta->Active() && !qTransCta->IsEmpty() ? Inteiro("PK_TRANSCTA") : 0;
    const std::pair<TmanApropFinanRateio*, const char*> frames[] = {{fraRateioOrig, "D"}, {fraRateioDest, "C"}};
    for (const auto& [frame, tipo] : frames) {
        frame->TabelaRateio = QStringLiteral("FinTransCtaApropRateio");
        frame->CampoFK = QStringLiteral("FK_TRANSCTA");
        frame->TabelaTitulo = QStringLiteral("FinTransCta");
        frame->CampoPK = QStringLiteral("PK_TRANSCTA");
        frame->SetPkTitulo(chave);
        frame->ValorTitulo = Valor();
        frame->TipoApropriacao = QString::fromLatin1(tipo);
        frame->TipoMovto = QString::fromLatin1(tipo);
        if (!frame->qApropRateio->Active())
            frame->SetDataSetMestre(qTransCta);
        frame->AtualizaEdicao();
        frame->CarregaRateio();
    }
}

void TmanTransfereCtaCorr::MostraRateio()
{
    const std::pair<TmanApropFinanRateio*, std::pair<TKxLocateCode*, QLabel*>> lados[] = {
        {fraRateioOrig, {FK_ApropFinanOrig, pnlApropOrig}}, {fraRateioDest, {FK_ApropFinanDest, pnlApropDest}}};
    for (const auto& [frame, par] : lados) {
        const bool dividido = frame->qApropRateio->Active() && frame->qApropRateio->RecordCount() > 1;
        par.first->setVisible(!dividido);
        par.first->setEnabled(!dividido);
        par.second->setVisible(dividido);
    }
}

void TmanTransfereCtaCorr::HabilitaEdicao(bool sim)
{
    pnlDados->setEnabled(sim);
    for (QWidget* aba : {tsDebito, tsRateioOrig, tsCredito, tsRateioDest})
        aba->setEnabled(sim);
    if (sim && EmEdicao()) {
        FK_CONTACORRENTEORIG->setEnabled(true);
        FK_CONTACORRENTEORIG->setFocus();
    }
}

void TmanTransfereCtaCorr::EditaLinha(TmanApropFinanRateio* frame)
{
    TKxDataSet* linhas = frame->qApropRateio;
    if (!linhas->Active() || !EmEdicao() || mtc::Editando(linhas))
        return;
    frame->ValorTitulo = Valor();
    if (linhas->IsEmpty()) {
        linhas->Append();
        linhas->FieldByName(QStringLiteral("FK_TRANSCTA"))->SetAsLargeInt(Inteiro("PK_TRANSCTA"));
        linhas->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(Valor());
        linhas->FieldByName(QStringLiteral("TIPOMOVTO"))->SetAsString(frame->TipoMovto);
    } else {
        linhas->Edit();
    }
}

void TmanTransfereCtaCorr::AjustaLado(TmanApropFinanRateio* frame, const QString& tipo, qint64 padrao)
{
    TKxDataSet* linhas = frame->qApropRateio;
    frame->ValorTitulo = Valor();
    if (!linhas->Active())
        return;
    if (mtc::Editando(linhas))
        mtc::PostaSemChecagem(linhas);
    if (linhas->IsEmpty()) {
        if (padrao <= 0)
            return;
        linhas->Append();
        linhas->FieldByName(QStringLiteral("FK_TRANSCTA"))->SetAsLargeInt(Inteiro("PK_TRANSCTA"));
        linhas->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(Valor());
        linhas->FieldByName(QStringLiteral("TIPOMOVTO"))->SetAsString(tipo);
        linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsLargeInt(padrao);
        mtc::PostaSemChecagem(linhas);
    } else if (linhas->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD().Rescaled(2) != Valor()) {
        linhas->Edit();
        linhas->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(Valor());
        linhas->FieldByName(QStringLiteral("TIPOMOVTO"))->SetAsString(tipo);
        // Without a default the appropriation the user chose stays.
        if (padrao > 0)
            linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsLargeInt(padrao);
        mtc::PostaSemChecagem(linhas);
    }
    frame->AgrupaRateio();
    frame->AtualizaTotais(Valor());
}

void TmanTransfereCtaCorr::ValorTransfExit()
{
    const auto linhas = kxsql::Select(
        mtc::Conexao(qTransCta),
        QStringLiteral("SELECT p.FK_APROPFINANTRANSF FROM ALLEMPRESAS e JOIN FINPREFERENCIA p "
                       "ON p.PK_PREFERENCIA = e.FK_FINPREFERENCIA WHERE e.PK_EMPRESAS = :E"),
        {{QStringLiteral("E"), mtc::Empresa()}});
    const qint64 padrao = linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
    AjustaLado(fraRateioOrig, QStringLiteral("D"), padrao);
    AjustaLado(fraRateioDest, QStringLiteral("C"), padrao);
    MostraRateio();
    pgcOrigem->setCurrentIndex(0);
    pgcDestino->setCurrentIndex(0);
    HISTORICOORIG->setFocus();
}

void TmanTransfereCtaCorr::HistoricoOrigExit()
{
    if (!EmEdicao())
        return;
    TKxField* destino = qTransCta->FieldByName(QStringLiteral("HISTORICODEST"));
    if (destino->AsString().trimmed().isEmpty())
        destino->SetAsString(qTransCta->FieldByName(QStringLiteral("HISTORICOORIG"))->AsString());
}

void TmanTransfereCtaCorr::CopiaRateio()
{
    TKxDataSet* origem = fraRateioOrig->qApropRateio;
    TKxDataSet* destino = fraRateioDest->qApropRateio;
    if (!origem->Active() || !destino->Active())
        return;
    if (origem->RecordCount() <= 1 && mtc::Editando(origem) && mtc::DaLinha(origem, "FK_APROPFINAN") > 0) {
        origem->FieldByName(QStringLiteral("FK_TRANSCTA"))->SetAsLargeInt(Inteiro("PK_TRANSCTA"));
        origem->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(Valor());
        origem->FieldByName(QStringLiteral("TIPOMOVTO"))->SetAsString(QStringLiteral("D"));
        mtc::PostaSemChecagem(origem);
    }
    if (!destino->IsEmpty() || mtc::Editando(destino) || mtc::DaLinha(origem, "FK_APROPFINAN") < 1)
        return;
    const qint64 apropriacao = mtc::DaLinha(origem, "FK_APROPFINAN");
    const qint64 centroCusto = mtc::DaLinha(origem, "FK_CENTROCUSTO");
    destino->Append();
    destino->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsLargeInt(apropriacao);
    if (centroCusto > 0)
        destino->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsLargeInt(centroCusto);
    destino->FieldByName(QStringLiteral("FK_TRANSCTA"))->SetAsLargeInt(Inteiro("PK_TRANSCTA"));
    destino->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(Valor());
    destino->FieldByName(QStringLiteral("TIPOMOVTO"))->SetAsString(QStringLiteral("C"));
    mtc::PostaSemChecagem(destino);
    fraRateioDest->ValorTitulo = Valor();
    fraRateioDest->AgrupaRateio();
    fraRateioDest->AtualizaTotais(Valor());
    MostraRateio();
}

bool TmanTransfereCtaCorr::ValidaLado(TmanApropFinanRateio* frame, TKxLocateCode* apropriacao,
                                      TKxLocateCode* centroCusto, const QString& lado, bool centroCustoExigido)
{
    const QString texto = centroCustoExigido ? mtc::U("\"Rateio de Centro de Custo\"") : mtc::U("\"Rateio de Apropriação\"");
    const char* campo = centroCustoExigido ? "FK_CENTROCUSTO" : "FK_APROPFINAN";
    const QString digitado = (centroCustoExigido ? centroCusto : apropriacao)->text().trimmed();
    if (mtc::DaLinha(frame->qApropRateio, campo) != 0 || (!digitado.isEmpty() && digitado != QLatin1String("0")))
        return true;
    Mensagem(mtc::U("Obrigatório informar pelos menos um ") + texto + QStringLiteral(" [") + lado + QStringLiteral("] !"));
    return false;
}

bool TmanTransfereCtaCorr::ValidaTotal(TmanApropFinanRateio* frame)
{
    frame->ValorTitulo = Valor();
    // Totalled from the rows themselves, a row still being typed included.
    if (mtc::Editando(frame->qApropRateio))
        mtc::PostaSemChecagem(frame->qApropRateio);
    frame->AgrupaRateio();
    const TKxDecimal total = frame->AtualizaTotais(Valor());
    const TKxDecimal diferenca = (Valor() - total).Rescaled(2);
    if (diferenca.Sign() > 0) {
        Mensagem(mtc::U("\"Rateio de Apropriação\" não totaliza 100% do valor do título !\r\nValor da Diferença: ") +
                 mtc::Moeda(diferenca));
        return false;
    }
    if (diferenca.Sign() < 0) {
        Mensagem(mtc::U("Rateio não permitido !\r\nO total dos valores do \"Rateio de Apropriação\",\r\n"
                   "ultrapassam ao valor total do título !"));
        return false;
    }
    return true;
}

bool TmanTransfereCtaCorr::ValidaRateios()
{
    const QString origem = QStringLiteral("CONTA ORIGEM");
    const QString destino = QStringLiteral("CONTA DESTINO");
    if (!ValidaLado(fraRateioOrig, FK_ApropFinanOrig, FK_CentroCustoOrig, origem, false) ||
        !ValidaLado(fraRateioDest, FK_ApropFinanDest, FK_CentroCustoDest, destino, false))
        return false;
    if (TfinPreferencia::ExigeCentroCusto() &&
        (!ValidaLado(fraRateioOrig, FK_ApropFinanOrig, FK_CentroCustoOrig, origem, true) ||
         !ValidaLado(fraRateioDest, FK_ApropFinanDest, FK_CentroCustoDest, destino, true)))
        return false;
    if (!ValidaTotal(fraRateioOrig) || !ValidaTotal(fraRateioDest))
        return false;
    CopiaRateio();
    return true;
}

bool TmanTransfereCtaCorr::ValidaDados()
{
    m_transCta->ClearErrors();
    if (!m_transCta->ValidateRecord() &&
        !CheckErrorList(m_transCta->Errors(), this, DmFinMovCtaCorr()->dsTransCta))
        return false;
    try {
        const auto outra = kxsql::Select(
            mtc::Conexao(qTransCta),
            QStringLiteral("SELECT PK_TRANSCTA, NUMDOCTO FROM FINTRANSCTA WHERE NUMDOCTO = :NUMERO "
                           "AND PK_TRANSCTA <> :K AND FK_EMPRESAS = :EMPRESA"),
            {{QStringLiteral("NUMERO"), qTransCta->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed()},
             {QStringLiteral("K"), Inteiro("PK_TRANSCTA")},
             {QStringLiteral("EMPRESA"), Inteiro("FK_EMPRESAS")}});
        if (!outra.isEmpty()) {
            Mensagem(mtc::U("Documento já Cadastrado em outra Transferência entre Contas !"));
            return false;
        }
    } catch (const EKxError& erro) {
        Mensagem(erro.Message());
        return false;
    }
    const qint64 origem = Inteiro("FK_CONTACORRENTEORIG");
    const qint64 destino = Inteiro("FK_CONTACORRENTEDEST");
    const struct {
        bool recusa;
        const char* texto;
    } regras[] = {
        {qTransCta->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed().isEmpty(),
         "Obrigatório informar o Campo \"Documento\" !"},
        {origem == 0, "Obrigatório informar o Campo \"Conta Corrente de Origem\" !"},
        {destino == 0, "Obrigatório informar o Campo \"Conta Corrente de Destino\" !"},
        {origem == destino, "\"Conta Corrente Destino\" não pode ser igual \"Conta Corrente Origem\" !"},
        {Valor().Sign() <= 0, "Informe um valor p/ o Campo \"Valor da Transferência\" !"},
        {qTransCta->FieldByName(QStringLiteral("FK_INDICE"))->AsString().trimmed().isEmpty(),
         "Informe um valor p/ o Campo \"Índice\" !"},
        {qTransCta->FieldByName(QStringLiteral("DATATRANSF"))->IsNull(),
         "Obrigatório informar o campo \"Data de Transferência\" !"},
    };
    for (const auto& r : regras) {
        if (r.recusa) {
            Mensagem(mtc::U(r.texto));
            return false;
        }
    }
    return true;
}

void TmanTransfereCtaCorr::GravaRateios()
{
    const qint64 chave = Inteiro("PK_TRANSCTA");
    for (TmanApropFinanRateio* frame : {fraRateioOrig, fraRateioDest}) {
        TKxDataSet* linhas = frame->qApropRateio;
        if (!linhas->Active())
            continue;
        if (mtc::Editando(linhas))
            mtc::PostaSemChecagem(linhas);
        for (linhas->First(); !linhas->Eof(); linhas->Next())
            if (linhas->FieldByName(QStringLiteral("FK_TRANSCTA"))->AsLargeInt() != chave) {
                linhas->Edit();
                linhas->FieldByName(QStringLiteral("FK_TRANSCTA"))->SetAsLargeInt(chave);
                mtc::PostaSemChecagem(linhas);
            }
        if (linhas->ChangeCount() > 0)
            linhas->ApplyChanges(false);
    }
}

void TmanTransfereCtaCorr::CancelaTransferencia()
{
    if (!qTransCta->Active() || qTransCta->IsEmpty())
        return;
    m_transCta->PodeCancelar();
    if (Pergunta(mtc::U("Confirma \"Cancelamento\" desta transferência e\r\n\"Estorno\" dos lançamentos em Contas Correntes ?")) !=
        IDYES)
        return;
    const qint64 chave = Inteiro("PK_TRANSCTA");
    const qint64 origem = Inteiro("FK_CONTACORRENTEORIG");
    const qint64 destino = Inteiro("FK_CONTACORRENTEDEST");
    try {
        kxsql::Grava(mtc::Conexao(qTransCta), [&] {
            m_movimento->EstornaMovimentosOrigem(OrigemTransferencia, chave, origem);
            m_movimento->EstornaMovimentosOrigem(OrigemTransferencia, chave, destino);
            kxsql::Exec(mtc::Conexao(qTransCta),
                        QStringLiteral("UPDATE FINTRANSCTA SET FK_SITUACAO = 3 WHERE PK_TRANSCTA = :K AND FK_SITUACAO = 1"),
                        {{QStringLiteral("K"), chave}});
        });
    } catch (const EKxError& erro) {
        AbreTransferencia();
        Mensagem(mtc::U("Erro no Cancelamento da Transferência entre Contas Correntes ! \r\n>> ") + erro.Message());
        return;
    }
    AbreTransferencia();
    Mensagem(mtc::U("Cancelamento de Transferência Realizado.\r\nMovimentação Estornada em Contas Correntes !"));
}

void TmanTransfereCtaCorr::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavEditar:
        trap = false;
        KxProtege([&] {
            m_transCta->NegaAlteracao();
        });
        break;
    case kxNavDeletar:
        // The row stays: cancelling reverses its movements and marks it.
        trap = false;
        KxProtege([&] {
            CancelaTransferencia();
        });
        break;
    case kxNavGravar: {
        for (TmanApropFinanRateio* frame : {fraRateioOrig, fraRateioDest}) {
            TKxDataSet* linhas = frame->qApropRateio;
            if (mtc::Editando(linhas) && mtc::DaLinha(linhas, "FK_APROPFINAN") < 1)
                linhas->Cancel();
        }
        if (!ValidaRateios() || !ValidaDados()) {
            trap = false;
            break;
        }
        HabilitaEdicao(false);
        pgcOrigem->setCurrentIndex(0);
        pgcDestino->setCurrentIndex(0);
        m_chave = QString::number(Inteiro("PK_TRANSCTA"));
        break;
    }
    default:
        break;
    }
}

void TmanTransfereCtaCorr::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        m_chave = QString::number(Inteiro("PK_TRANSCTA"));
        ConfiguraRateios();
        MostraRateio();
        HabilitaEdicao(true);
        btnConciliacao->setEnabled(false);
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        AbreTransferencia();
        break;
    case kxNavGravar: {
        if (erroTrans)
            break;
        // The transfer, its apportionment and both movements are saved
        // together: a failure on any leaves none of them.
        TKxConnection* c = mtc::Conexao(qTransCta);
        const qint64 chave = Inteiro("PK_TRANSCTA");
        try {
            GravaRateios();
            const TKxDecimal valor = Valor();
            m_transCta->GeraMovimento(QStringLiteral("D"), Inteiro("FK_CONTACORRENTEORIG"), OrigemTransferencia, chave,
                                      SitMovAberto, valor, 0,
                                      qTransCta->FieldByName(QStringLiteral("HISTORICOORIG"))->AsString().trimmed());
            m_transCta->GeraMovimento(QStringLiteral("C"), Inteiro("FK_CONTACORRENTEDEST"), OrigemTransferencia, chave,
                                      SitMovAberto, valor, 0,
                                      qTransCta->FieldByName(QStringLiteral("HISTORICODEST"))->AsString().trimmed());
            if (c->InTransaction())
                c->Commit();
        } catch (const EKxError& erro) {
            if (c->InTransaction())
                c->Rollback();
            Mensagem(mtc::U("Erro na Transferência entre Contas Correntes ! \r\n>> ") + erro.Message());
            m_chave = QStringLiteral("-1");
            AbreTransferencia();
            break;
        }
        m_chave = QString::number(chave);
        AbreTransferencia();
        break;
    }
    default:
        break;
    }
}

void TmanTransfereCtaCorr::btnConciliacaoClick()
{
    if (!qTransCta->Active() || qTransCta->IsEmpty() || !ValidaRateios())
        return;
    TKxConnection* c = mtc::Conexao(qTransCta);
    const auto hoje = kxsql::Select(c, QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE"));
    QDate data = hoje.isEmpty() ? QDate::currentDate() : hoje[0][0].toDate();
    QString hora;
    if (!TfrmDataRetorno::PedeData(data, hora, mtc::U("Data da Conciliação"), false))
        return;
    TFechamentoSistema fechamento;
    fechamento.SetConnection(c);
    const QDate ultimo = fechamento.UltimoFechamento();
    if (ultimo.isValid() && ultimo >= data) {
        Mensagem(mtc::U("Conciliação fora do Período de Fechamento"));
        return;
    }
    if (!ValidaDados())
        return;
    if (Pergunta(mtc::U("Confirma \"Conciliação\" desta Transferência ?")) != IDYES)
        return;
    const qint64 chave = Inteiro("PK_TRANSCTA");
    const qint64 origem = Inteiro("FK_CONTACORRENTEORIG");
    const qint64 destino = Inteiro("FK_CONTACORRENTEDEST");
    bool conciliou = false;
    try {
        kxsql::TTransacaoPropria tx(c);
        conciliou = m_movimento->ConciliaMovimentoOrigem(OrigemTransferencia, chave, origem, data) &&
                    m_movimento->ConciliaMovimentoOrigem(OrigemTransferencia, chave, destino, data);
        if (conciliou) {
            kxsql::Exec(c, QStringLiteral("UPDATE FINTRANSCTA SET FK_SITUACAO = 2 WHERE PK_TRANSCTA = :K"),
                        {{QStringLiteral("K"), chave}});
            tx.Commit();
        } else {
            tx.Rollback();
        }
    } catch (const EKxError& erro) {
        AbreTransferencia();
        throw EKxError(mtc::U("Erro na conciliação da transferência !\r\n>> ") + erro.Message());
    }
    AbreTransferencia();
    Mensagem(conciliou ? mtc::U("Transferência Conciliada c/ Sucesso!") : mtc::U("Transferência não conciliada !"));
}
