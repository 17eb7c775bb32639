#include "mantitulo.h"

#include "checkacess.h"
#include "dm.h"
#include "environmentpesist.h"
#include "formpadraogeral.h"
#include "formlauncher.h"
#include "msgstack.h"
#include "finrastreabilidade.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsearchsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manapropfinanrateio.h"
#include "manconsadiantamentos.h"
#include "manfollowup.h"
#include "manimpostorateio.h"
#include "manlog.h"
#include "sqlcomando.h"
#include "titulotelas.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace mantitulo {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

}  // namespace mantitulo

TmanTitulo::TmanTitulo(const QString& consulta, QWidget* parent)
    : TFormPadraoSql(parent)
    , m_consulta(consulta)
{
}

TmanTitulo::~TmanTitulo() = default;

void TmanTitulo::MostraErro(std::exception_ptr erro)
{
    try {
        std::rethrow_exception(erro);
    } catch (const EKxAbort&) {
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

QString TmanTitulo::Formata(const TKxDecimal& valor)
{
    return FormatByMask(QStringLiteral("###,###,##0.00"), valor.ToDouble());
}

void TmanTitulo::DefineDados(TKxDataSet* titulo, TKxDataSource* fonte, const QString& tabela,
                             const QString& campoFK, const QString& chave)
{
    m_qTitulo = titulo;
    m_dsTitulo = fonte;
    m_tabelas = {tabela, campoFK, chave};
}

namespace {

// The fields both titles have, declared once: the member, its caption and
// column, and for a lookup its table, key and search fields.
struct TCampoTitulo {
    const char* Nome;
    TLabelDBEdit* TmanTitulo::*Edit;
    TKxLocateCode* TmanTitulo::*Localiza;
    const char* Caption;
    const char* Campo;
    const char* Tabela = nullptr;
    const char* Chave = nullptr;
    const char* Busca = nullptr;
};

const TCampoTitulo kCampos[] = {
    {"NUMDOCTO", &TmanTitulo::NUMDOCTO, nullptr, "Número Documento", "NUMDOCTO"},
    {"Descricao", &TmanTitulo::Descricao, nullptr, "Descrição", "DESCRICAO"},
    {"DOCTOINTERNO", &TmanTitulo::DOCTOINTERNO, nullptr, "Referência", "DOCTOINTERNO"},
    {"FK_TIPODOC", nullptr, &TmanTitulo::FK_TIPODOC, "Tipo de Documento", "FK_TIPODOC", "FINTIPODOC", "PK_TIPODOC",
     "DESCRICAO"},
    {"FK_SITUACAO", nullptr, &TmanTitulo::FK_SITUACAO, " Situação", "FK_SITUACAO", "FINSITUACAO", "PK_SITUACAO",
     "DESCRICAO"},
    {"FK_Indice", nullptr, &TmanTitulo::FK_Indice, "Índice", "FK_INDICE", "ALLINDICE", "PK_INDICE", "DESCRICAO"},
    {"FK_CliFor", nullptr, &TmanTitulo::FK_CliFor, nullptr, "FK_CLIFOR", "AllCliFor", "PK_CLIFOR", nullptr},
    {"VALOROUTROSACRES", &TmanTitulo::VALOROUTROSACRES, nullptr, "Outros Acréscimos", "VALOROUTROSACRES"},
    {"DESCRICAOACRES", &TmanTitulo::DESCRICAOACRES, nullptr, "Descrição dos Acréscimos", "DESCRICAOACRES"},
    {"VALORDESCONTO", &TmanTitulo::VALORDESCONTO, nullptr, "Desconto", "VALORDESCONTO"},
    {"DTDESCANTECIPATE", &TmanTitulo::DTDESCANTECIPATE, nullptr, "Dt.Desconto Antecip. Até", "DTDESCANTECIPATE"},
    {"VALOROUTRASDEDUC", &TmanTitulo::VALOROUTRASDEDUC, nullptr, "Outras Deduções", "VALOROUTRASDEDUC"},
    {"DESCRICAODEDUC", &TmanTitulo::DESCRICAODEDUC, nullptr, "Descrição das Deduções", "DESCRICAODEDUC"},
    {"ValorParcela", &TmanTitulo::ValorParcela, nullptr, "Valor Título", "VALORPARCELA"},
    {"DTEMISSAO", &TmanTitulo::DTEMISSAO, nullptr, "Data Emissão", "DTEMISSAO"},
    {"DtVencimento", &TmanTitulo::DtVencimento, nullptr, "Data Vencimento", "DTVENCIMENTO"},
    {"DtLiquidacao", &TmanTitulo::DtLiquidacao, nullptr, "Data Liquidação", "DTLIQUIDACAO"},
};

}  // namespace

void TmanTitulo::CriaCampos(QWidget* pai, std::initializer_list<const char*> nomes, const TCliForTela& cliFor)
{
    for (const char* nome : nomes) {
        const auto campo = std::find_if(std::begin(kCampos), std::end(kCampos),
                                        [nome](const TCampoTitulo& c) { return qstrcmp(c.Nome, nome) == 0; });
        Q_ASSERT(campo != std::end(kCampos));
        if (campo == std::end(kCampos))
            continue;
        if (campo->Edit) {
            this->*(campo->Edit) = Edit(pai, campo->Nome, QString::fromUtf8(campo->Caption), campo->Campo);
            continue;
        }
        const bool cliente = campo->Localiza == &TmanTitulo::FK_CliFor;
        TKxLocateCode* l =
            Localiza(m_dsTitulo, pai, campo->Nome, cliente ? cliFor.Caption : QString::fromUtf8(campo->Caption),
                     campo->Tabela, campo->Chave, cliente ? cliFor.Busca : campo->Busca, campo->Campo);
        this->*(campo->Localiza) = l;
    }
    if (FK_SITUACAO)
        FK_SITUACAO->setEnabled(false);
    if (DtLiquidacao)
        DtLiquidacao->SetReadOnly(true);
    if (FK_CliFor)
        FK_CliFor->LocateListFields = QStringLiteral("RECEITADESPESA,Fk_ApropFinanPadrao");
}

void TmanTitulo::Dispoe(QGridLayout* grid, std::initializer_list<TPosicao> posicoes)
{
    for (const TPosicao& p : posicoes)
        grid->addWidget(p.Controle, p.Linha, p.Coluna, 1, p.Colunas);
}

void TmanTitulo::MostraValores(const TKxDecimal& juros, const TKxDecimal& multa, const TKxDecimal& saldo,
                               const TKxDecimal& liquido, QLineEdit* saldoEdit)
{
    edtJurosAtraso->setText(Formata(juros));
    edtMultaAtraso->setText(Formata(multa));
    edtSaldoCorrigido->setText(Formata(saldo + juros + multa));
    edtValorLiquidoPrevisto->setText(Formata(liquido));
    saldoEdit->setText(Formata(saldo));
}

void TmanTitulo::MostraMesAno()
{
    const bool vazio = !m_qTitulo->Active() || m_qTitulo->IsEmpty();
    const QString mes = vazio ? QString() : m_qTitulo->FieldByName(QStringLiteral("MESREF"))->AsString().trimmed();
    const QString ano = vazio ? QString() : m_qTitulo->FieldByName(QStringLiteral("ANOREF"))->AsString().trimmed();
    edtMesAno->setText(mes.isEmpty() && ano.isEmpty() ? QString() : mes + QLatin1Char('/') + ano);
}

void TmanTitulo::ApontaRateioImpostos(qint64 chave, const TKxDecimal& valor, const QString& tipoApropriacao)
{
    const auto aponta = [&](auto* frame) {
        frame->CampoFK = m_tabelas.CampoFK;
        frame->TabelaTitulo = m_tabelas.Titulo;
        frame->CampoPK = m_tabelas.Chave;
        frame->SetPkTitulo(chave);
        frame->ValorTitulo = valor;
    };
    fraRateio->TabelaRateio = m_tabelas.Titulo + QStringLiteral("ApropRateio");
    aponta(fraRateio);
    fraRateio->TipoApropriacao = tipoApropriacao;
    fraImpostos->TabelaImposto = m_tabelas.Titulo + QStringLiteral("Imposto");
    aponta(fraImpostos);
}

QString TmanTitulo::PercentualMulta() const
{
    if (!m_qTitulo->Active() || m_qTitulo->IsEmpty())
        return QString();
    const TKxDecimal multa = ValorCampo("VALORMULTAAPARTIR");
    const TKxDecimal parcela = ValorCampo("VALORPARCELA");
    if (multa.Sign() <= 0 || parcela.Sign() <= 0)
        return QStringLiteral("0,00");
    return Formata((multa * TKxDecimal::FromInt(100)).Dividido(parcela, 2));
}

QList<QCheckBox*> TmanTitulo::CriaPesquisa(const QString& rotulo, const QList<QPair<QString, QString>>& outras)
{
    LookUpForm = new TLookUpForm(KxPagPesquisa);
    LookUpForm->setObjectName(QStringLiteral("LookUpForm"));
    LookUpForm->ReturnFromField = QStringLiteral("ID");
    LookUpForm->AgregateForm = true;
    LookUpForm->ShowButtons = false;
    auto* status = new QWidget(KxPagPesquisa);
    auto* linha = new QHBoxLayout(status);
    if (!rotulo.isEmpty())
        linha->addWidget(new QLabel(rotulo, status));
    cbStatusAberto = new QCheckBox(QStringLiteral("Aberto"), status);
    cbStatusRecebido = new QCheckBox(QStringLiteral("Recebido"), status);
    cbStatusCancelado = new QCheckBox(QStringLiteral("Cancelado"), status);
    m_situacoes = {{cbStatusAberto, QStringLiteral("StatusAberto")},
                   {cbStatusRecebido, QStringLiteral("StatusRecebido")},
                   {cbStatusCancelado, QStringLiteral("StatusCancelado")}};
    QList<QCheckBox*> criadas;
    for (const auto& [caption, nome] : outras) {
        criadas << new QCheckBox(caption, status);
        m_situacoes << qMakePair(criadas.last(), nome);
    }
    cbStatusAberto->setChecked(true);
    for (const auto& situacao : std::as_const(m_situacoes)) {
        linha->addWidget(situacao.first);
        connect(situacao.first, &QCheckBox::clicked, this, [this] { Protegido([this] { SituacaoMarcada(); }); });
    }
    linha->addStretch(1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa)) {
        layout->addWidget(status);
        layout->addWidget(LookUpForm, 1);
    }
    return criadas;
}

TLabelDBEdit* TmanTitulo::Edit(QWidget* pai, const char* nome, const QString& caption, const char* campo)
{
    return titulotelas::Edit(m_dsTitulo, pai, nome, caption, campo);
}

TKxLocateCode* TmanTitulo::Localiza(TKxDataSource* ds, QWidget* pai, const char* nome, const QString& caption,
                                    const char* tabela, const char* chave, const char* busca, const char* campo)
{
    return titulotelas::Localiza(ds, pai, nome, caption, tabela, chave, busca, campo);
}

QLineEdit* TmanTitulo::Mostra(QWidget* pai, QGridLayout* grid, const char* nome, const QString& caption, int l, int c)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    grid->addWidget(new QLabel(caption, pai), l, c);
    grid->addWidget(e, l + 1, c);
    return e;
}

QGridLayout* TmanTitulo::CriaEncargos(QWidget* pagina)
{
    using namespace mantitulo;
    auto* g = new QGridLayout(pagina);
    TipoJurosApartir = new QComboBox(pagina);
    TipoJurosApartir->setObjectName(QStringLiteral("TipoJurosApartir"));
    TipoJurosApartir->addItems({QString(), U("DIÁRIO"), QStringLiteral("MENSAL")});
    DtJurosApartir = Edit(pagina, "DtJurosApartir", QStringLiteral("Data Juros a partir"), "DTJUROSAPARTIR");
    PercJurosApartir = Edit(pagina, "PercJurosApartir", QStringLiteral("% Juros"), "PERCJUROSAPARTIR");
    ValorMultaApartir = Edit(pagina, "ValorMultaApartir", QStringLiteral("Valor Multa a partir"), "VALORMULTAAPARTIR");
    DtMultaApartir = Edit(pagina, "DtMultaApartir", QStringLiteral("Data Multa a partir"), "DTMULTAAPARTIR");
    edtPercMulta = new QLineEdit(pagina);
    edtPercMulta->setObjectName(QStringLiteral("edtPercMulta"));
    g->addWidget(new QLabel(QStringLiteral("Tipo de Juros"), pagina), 0, 0);
    g->addWidget(TipoJurosApartir, 1, 0);
    g->addWidget(DtJurosApartir, 1, 1);
    g->addWidget(PercJurosApartir, 1, 2);
    g->addWidget(ValorMultaApartir, 2, 0);
    g->addWidget(DtMultaApartir, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("% Multa"), pagina), 3, 2);
    g->addWidget(edtPercMulta, 4, 2);

    PercJurosApartir->OnExit = [this](QWidget*) { Protegido([this] { PercJurosApartirExit(); }); };
    ValorMultaApartir->OnExit = [this](QWidget*) { Protegido([this] { ValorMultaApartirExit(); }); };
    connect(edtPercMulta, &QLineEdit::editingFinished, this, [this] { Protegido([this] { PercMultaExit(); }); });
    connect(TipoJurosApartir, &QComboBox::activated, this, [this](int indice) {
        if (!EmEdicao())
            return;
        const QString valor = indice == 1 ? QStringLiteral("D") : indice == 2 ? QStringLiteral("M") : QString();
        Seta("TIPOJUROSAPARTIR", valor.isEmpty() ? QVariant() : QVariant(valor));
    });
    return g;
}

void TmanTitulo::CriaAbas(const QString& baixas, const QString& tabelaOcorrencia, const QString& campoOcorrencia)
{
    using namespace mantitulo;
    auto aba = [this](const QString& caption, const char* nome) {
        auto* w = new QWidget(KxPageControl2);
        w->setObjectName(QString::fromLatin1(nome));
        KxPageControl2->addTab(w, caption);
        new QVBoxLayout(w);
        return w;
    };
    tsRateio = aba(U("&Rateio Apropriação"), "tsRateio");
    tsImpostos = aba(QStringLiteral("&Impostos"), "tsImpostos");
    tsBaixas = aba(baixas, "tsBaixas");
    tsFollowup = aba(QStringLiteral("&Followup"), "tsFollowup");
    tsRastreabilidade = aba(QStringLiteral("&Rastreabilidade"), "tsRastreabilidade");
    tsHistorico = aba(QStringLiteral("&Histórico"), "tsHistorico");

    fraRateio = new TmanApropFinanRateio(tsRateio, m_qTitulo);
    fraRateio->SetDataSetMestre(m_qTitulo);
    tsRateio->layout()->addWidget(fraRateio);
    fraImpostos = new TmanImpostoRateio(tsImpostos);
    fraImpostos->SetDataSetMestre(m_qTitulo);
    tsImpostos->layout()->addWidget(fraImpostos);
    CriaBaixas();
    fraFollowUp = new TmanFollowUp(tsFollowup);
    tsFollowup->layout()->addWidget(fraFollowUp);
    qRastreabilidade = new TKxDataSet(this);
    TFinRastreabilidade::DefineCampos(qRastreabilidade);
    auto* dsRastreabilidade = new TKxDataSource(this);
    dsRastreabilidade->SetDataSet(qRastreabilidade);
    dbgRastreabilidade = new TKxDbGrid(tsRastreabilidade);
    dbgRastreabilidade->setObjectName(QStringLiteral("dbgRastreabilidade"));
    dbgRastreabilidade->setToolTip(QStringLiteral("Duplo-click para acessar o documento"));
    dbgRastreabilidade->SetDataSource(dsRastreabilidade);
    tsRastreabilidade->layout()->addWidget(dbgRastreabilidade);
    fraLog = new TmanLog(tsHistorico);
    fraLog->TabelaOcorrencia = tabelaOcorrencia;
    fraLog->CampoFK = campoOcorrencia;
    fraLog->TabelaSituacao = QStringLiteral("FinSituacao");
    fraLog->CampoSituacao = QStringLiteral("PK_Situacao");
    tsHistorico->layout()->addWidget(fraLog);
}

void TmanTitulo::AplicaPesquisa(const TSqlComando& sql)
{
    LookUpForm->SetSQL({sql.Sql});
    for (auto it = sql.Params.constBegin(); it != sql.Params.constEnd(); ++it) {
        TKxSearchParam& parametro = LookUpForm->Parameters().ParamByName(it.key());
        parametro.DataType = ftLargeint;
        parametro.Value = it.value();
    }
}

void TmanTitulo::FormShow()
{
    TFormPadraoSql::FormShow();
    if (!m_ambiente) {
        // The situation boxes as this user left them.
        m_ambiente = new TEnvironmentPesist(this);
        for (const auto& [caixa, nome] : std::as_const(m_situacoes)) {
            const QVariant valor = m_ambiente->ReadValue(nome);
            if (!valor.isNull())
                caixa->setChecked(valor.toBool());
        }
    }
    AtualizaAcoes();
    if (m_pesquisaFeita || m_somenteTitulo)
        return;
    m_pesquisaFeita = true;
    Protegido([this] {
        Pesquisa();
        LookUpForm->Execute();
    });
}

void TmanTitulo::FormDestroy()
{
    if (m_ambiente) {
        for (const auto& [caixa, nome] : std::as_const(m_situacoes))
            m_ambiente->SetValue(nome, QStringLiteral("Boolean"), caixa->isChecked());
        m_ambiente->Save();
    }
    m_qTitulo->Close();
    TFormPadraoSql::FormDestroy();
}

void TmanTitulo::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    m_qTitulo->Close();
    TFormPadraoSql::closeEvent(event);
}

void TmanTitulo::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    if (params.size() < 2 || params[0].toString().toUpper() != m_consulta)
        return;
    bool ok = false;
    const qint64 chave = params[1].toString().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    m_chave = QString::number(chave);
    m_somenteTitulo = true;
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetPaginaAtiva(KxPageControl->indexOf(KxPagDados));
}

bool TmanTitulo::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanTitulo::EmEdicao() const
{
    return m_qTitulo->Active() && (m_qTitulo->State() == dsEdit || m_qTitulo->State() == dsInsert);
}

TKxDecimal TmanTitulo::ValorCampo(const char* campo) const
{
    TKxField* f = m_qTitulo->FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? TKxDecimal(0, 2) : f->AsBCD();
}

void TmanTitulo::Seta(const char* campo, const QVariant& valor)
{
    if (m_qTitulo->State() == dsBrowse)
        m_qTitulo->Edit();
    TKxField* f = m_qTitulo->FieldByName(QString::fromLatin1(campo));
    if (valor.isNull() || !valor.isValid())
        f->Clear();
    else if (valor.userType() == qMetaTypeId<TKxDecimal>())
        f->SetAsBCD(valor.value<TKxDecimal>());
    else if (valor.typeId() == QMetaType::QDate)
        f->SetAsDate(valor.toDate());
    else
        f->SetValue(valor);
}

void TmanTitulo::PercMultaExit()
{
    using namespace mantitulo;
    TKxDecimal perc;
    const QString texto = edtPercMulta->text().trimmed();
    if (!texto.isEmpty() && TKxDecimal::TryParse(texto, &perc) && perc > TKxDecimal::FromInt(100)) {
        Mensagem(U("Percentual da multa não poderá ultrapassar a 100% !"));
        if (edtPercMulta->isVisible())
            edtPercMulta->setFocus();
        return;
    }
    if (EmEdicao() && (texto.isEmpty() || perc.IsZero())) {
        Seta("VALORMULTAAPARTIR", QVariant::fromValue(TKxDecimal(0, 2)));
        Seta("DTMULTAAPARTIR", QVariant());
    }
}

bool TmanTitulo::PercJurosValido(const TKxDecimal& perc)
{
    using namespace mantitulo;
    if (perc > TKxDecimal::FromInt(100)) {
        Mensagem(U("Percentual de juros não pode ultrapassar a 100% !"));
        if (PercJurosApartir->isVisible())
            PercJurosApartir->setFocus();
        return false;
    }
    return true;
}

void TmanTitulo::AjustaDataJuros(const TKxDecimal& perc)
{
    const QDate vencimento = m_qTitulo->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate();
    const QDate inicio = m_qTitulo->FieldByName(QStringLiteral("DTJUROSAPARTIR"))->AsDate();
    if (perc.Sign() > 0) {
        if (vencimento.isValid() && (!inicio.isValid() || inicio <= vencimento))
            Seta("DTJUROSAPARTIR", vencimento.addDays(1));
    } else {
        Seta("DTJUROSAPARTIR", QVariant());
        Seta("TIPOJUROSAPARTIR", QVariant());
        TipoJurosApartir->setCurrentIndex(0);
    }
}

bool TmanTitulo::ConfereRateio(const QString& excesso)
{
    using namespace mantitulo;
    const TKxDecimal valor = ValorCampo("VALORPARCELA");
    fraRateio->ValorTitulo = valor;
    const TKxDecimal total = fraRateio->AtualizaTotais(valor);
    const TKxDecimal diferenca = (valor - total).Rescaled(2);
    if (diferenca.Sign() > 0) {
        Mensagem(U("\"Rateio de Apropriação\" não totaliza 100% do valor do título !\r\nValor da Diferença: ") +
                 Formata(diferenca));
        return false;
    }
    if (diferenca.Sign() < 0) {
        Mensagem(excesso);
        return false;
    }
    return true;
}

void TmanTitulo::DescartaLinhasSemChave(bool chaveZero)
{
    KxPageControl2->setCurrentWidget(tsGeral);
    // A row begun in the frames and left without its key is dropped, not saved half typed.
    for (auto [linhas, campo] : {std::pair{fraRateio->qApropRateio, "FK_APROPFINAN"},
                                 std::pair{fraImpostos->qImpostos, "FK_IMPOSTO"}}) {
        if (!linhas->Active() || (linhas->State() != dsInsert && linhas->State() != dsEdit))
            continue;
        TKxField* chave = linhas->FieldByName(QString::fromLatin1(campo));
        if (chaveZero ? chave->AsLargeInt() <= 0 : chave->IsNull())
            linhas->Cancel();
    }
}

void TmanTitulo::MesAnoDaEmissao(int operation)
{
    if (EmEdicao() && (edtMesAno->text().remove(QLatin1Char('/')).trimmed().isEmpty() || operation == 1))
        edtMesAno->setText(
            m_qTitulo->FieldByName(QStringLiteral("DTEMISSAO"))->AsDate().toString(QStringLiteral("MM/yyyy")));
}

void TmanTitulo::GravaMesAno()
{
    const QString mesAno = edtMesAno->text().remove(QLatin1Char('/')).trimmed();
    if (mesAno.size() >= 6) {
        Seta("MESREF", mesAno.left(2));
        Seta("ANOREF", mesAno.right(4));
    }
}

void TmanTitulo::PostaMensagem(const QString& tela, const QString& texto, qint64 chave)
{
    if (TMsgStack* pilha = TFormPadraoGeral::PilhaMensagens ? TFormPadraoGeral::PilhaMensagens() : nullptr)
        pilha->Push(TMsgObject(), tela, {texto, chave});
}

bool TmanTitulo::OrigemRastreada(int& origem, qint64& chave) const
{
    TKxDataSet* q = qRastreabilidade;
    if (!q->Active() || q->IsEmpty())
        return false;
    origem = q->FieldByName(QStringLiteral("FK_ORIGEMDOC"))->AsInteger();
    chave = q->FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->AsLargeInt();
    return true;
}

void TmanTitulo::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (trap)
        AntesDeOperar(operation, trap);
}

void TmanTitulo::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (!erroTrans)
        AposOperar(operation);
}

bool TmanTitulo::TemAcesso(const QString& apelido)
{
    TCheckAcess* acesso = CheckAcess();
    return acesso && acesso->Ativo() && acesso->TemAcesso(apelido);
}

bool TmanTitulo::OrigemGerada(int origem)
{
    return origem == 10 || origem == 15 || origem == 20 || origem == 30 || origem == 40 || origem == 215 ||
           origem == 220;
}

bool TmanTitulo::TituloGravado() const
{
    if (m_qTitulo->State() == dsInsert) {
        Mensagem(QString::fromUtf8("Favor gravar o título antes de lançar a baixa do mesmo !"));
        return false;
    }
    return true;
}

bool TmanTitulo::ExecutaAcao(const QString& nome, bool modal, const QVariant& tag)
{
    TDM* dm = DM();
    QAction* acao = dm ? dm->FindAction(nome) : nullptr;
    if (!acao)
        return false;
    const QString dica = acao->toolTip();
    if (modal)
        acao->setToolTip(QStringLiteral("MODAL"));
    acao->setProperty("Tag", tag);
    const auto restaura = [&] {
        acao->setToolTip(dica);
        acao->setProperty("Tag", QVariant());
    };
    try {
        dm->Executa(acao, acao);
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
    return true;
}

bool TmanTitulo::AbreDocumentoRastreado(std::initializer_list<TDestinoRastreado> destinos)
{
    int origem = 0;
    qint64 chave = 0;
    if (!OrigemRastreada(origem, chave))
        return true;
    for (const TDestinoRastreado& d : destinos) {
        if (d.Origem != origem)
            continue;
        if (!d.Acao) {
            PostaMensagem(QString::fromLatin1(d.Tela), QString::fromLatin1(d.Texto), chave);
            return true;
        }
        // The message is left for the document's screen only when its action
        // is here to open it: else the next opening of that screen would take it.
        TDM* dm = DM();
        if (!dm || !dm->FindAction(QString::fromLatin1(d.Acao)))
            break;
        if (d.Tela) {
            PostaMensagem(QString::fromLatin1(d.Tela), QString::fromLatin1(d.Texto), chave);
            ExecutaAcao(QString::fromLatin1(d.Acao), true);
        } else {
            // The document's screen takes the key in the action's Tag and opens on it.
            ExecutaAcao(QString::fromLatin1(d.Acao), true, chave);
        }
        return true;
    }
    Mensagem(mantitulo::U("Documento não localizado !"));
    return false;
}

void TmanTitulo::MudaSituacao(const std::function<void()>& mudanca, const std::function<void()>& recarrega,
                              const QString& contexto)
{
    try {
        TKxTransacao tx(GetDefaultConnection());
        mudanca();
        tx.Commit();
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& erro) {
        recarrega();
        throw EKxError(contexto + erro.Message());
    }
}

void TmanTitulo::ConsultaAdiantamentos(const QString& tipoCliFor)
{
    TmanConsAdiantamentos consulta(this);
    consulta.PkCliFor = m_qTitulo->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    consulta.TipoCliFor = tipoCliFor;
    KxExecModal(&consulta);
}

void TmanTitulo::ConsultaCliFor(const QString& texto)
{
    PostaMensagem(QStringLiteral("ManCliFor"), texto, m_qTitulo->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt());
    ExecutaAcao(QStringLiteral("ACTTABGERCLICLIFOR"), false);
}
