/*
 * A service-order screen: a search page lists the session company's orders, and a data page with
 * four tabs shows general data, items, a preventive checklist and questionnaire answers. The
 * order's datasets are reached through m_os (OS, Itens, Preventiva), and every change goes through
 * m_os methods. The item and checklist grids are refilled by copying records in, and values typed
 * into the unbound editors are written back to the current record before m_os is called. Button
 * and editor handlers run under Protegido, which shows EKxError messages and focuses the widget
 * whose object name matches m_os->CampoRecusa. Navigator commands are run by the screen itself,
 * and m_mostrando keeps grid refills from re-entering the cell-change handlers.
 */
#include "manos.h"

#include "campotelas.h"
#include "classequipamento.h"
#include "classmanos.h"
#include "classregranegocio.h"
#include "dlgselprinter.h"
#include "dm.h"
#include "finregistro.h"
#include "frmconsultarmos.h"
#include "frmitemosarvoreproduto.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manconsequipamentos.h"
#include "manconslocalservico.h"
#include "manfraresposta.h"
#include "manoslocacao.h"
#include "manselecaolista.h"
#include "notasaida.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace manos {

// A read-only grid that selects one whole row at a time. It starts with no rows, and MostraItens
// and MostraPreventiva rebuild it from scratch.
QTableWidget* Grade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* grade = new QTableWidget(0, int(titulos.size()), pai);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->setHorizontalHeaderLabels(titulos);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->verticalHeader()->setVisible(false);
    return grade;
}

void CelulaOS(QTableWidget* grade, int linha, int coluna, const QString& texto)
{
    // A new item is created for every cell; the table takes ownership of it.
    grade->setItem(linha, coluna, new QTableWidgetItem(texto));
}

// A value as the grids show it: comma decimals, no trailing zeros.
QString Numero(TKxField* campo)
{
    // A null field shows as an empty cell, not as 0.
    if (campo->IsNull())
        return QString();
    QString s = campo->AsBCD().ToString();
    // Trailing zeros are trimmed only after a decimal point. For example, "12.500" becomes "12,5"
    // and "3.000" becomes "3", while "40" is left whole.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString Descricao(const QString& sql, const QVariant& chave)
{
    // The key is bound as :K. The result is the first column of the first row, trimmed, or empty
    // when no row comes back.
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(), sql, {{QStringLiteral("K"), chave}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(0)).trimmed();
}

// Runs the outgoing-note screen on the note, modal, through its action.
void ExecutaNotaSaida(TNotaSaida* nota)
{
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actNotaSaida")) : nullptr;
    // The error is raised when DM or the action is absent. Protegido strips its leading '-' before
    // showing it.
    if (!acao)
        throw EKxError(QStringLiteral("-A tela de notas de saída não está disponível."));
    // The note travels in the action's data and "MODAL" in its tooltip. Both are reset after the
    // trigger on the normal path and on an exception, so later uses of the action don't see this
    // note.
    acao->setData(QVariant::fromValue(static_cast<QObject*>(nota)));
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setToolTip(QString());
        acao->setData(0);
        throw;
    }
    acao->setToolTip(QString());
    acao->setData(0);
}

// Each situation is stored by its first letter (T, V or C). The combo data and the grid's decoding
// both rely on those letters being distinct.
const char* const kSituacoes[] = {"TROCADO", "VERIFICADO", "COMPLETADO"};

// The text ends at "FK_EMPRESAS = ", so FormActivate appends the session company number and the
// ORDER BY.
const QString kSqlPesquisa = QStringLiteral(
    "SELECT OS.PK_OS as \"Ordem Serviço\", OS.DataAbertura as \"Data Abertura\", OS.HoraAbertura as \"Hora "
    "Abertura\", OS.DataFechamento as \"Data Fechto\", OS.HoraFechamento as \"Hora Fechto\", OS.FK_Equipamento as "
    "\"Código Equipamento\", CF.NOME as \"Nome Cliente\", CS.NUMERO as \"Número Contrato\", OS.DescricaoDefeito as "
    "\"Descrição Defeito\", OS.TipoOS as \"Tipo da OS\", OS.LocalServico as \"Local Serviço\" FROM MANOS OS LEFT "
    "JOIN FATCONTRATOSERVICO CS ON (CS.PK_CONTRATOSERVICO = OS.FK_CONTRATOSERVICO) LEFT JOIN ALLCLIFOR CF ON "
    "(CF.PK_CLIFOR = OS.FK_CLIFOR) WHERE OS.FK_EMPRESAS = ");

} // namespace manos

using manos::CelulaOS;

TmanOS::TmanOS(QWidget* parent)
    : TFormPadraoSql(parent)
    , m_os(std::make_unique<TManOSLocacao>())
    , m_impressora(std::make_unique<TKxPrinterText>())
{
    setObjectName(QStringLiteral("manOS"));
    SetCaption(QStringLiteral("Ordem de Serviço"));
    // The note step is a replaceable member; by default it runs the outgoing-note action.
    ExecutaNota = &manos::ExecutaNotaSaida;
    dsOS = new TKxDataSource(this);
    dsOS->SetDataSet(m_os->OS());

    LookUpForm = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("LookUpForm"));
    // This name matches a column alias in kSqlPesquisa, and KxPageControlChange reads the key from
    // that column.
    LookUpForm->ReturnFromField = QStringLiteral("Ordem Serviço");

    QVBoxLayout* pagina = KxLayoutDaPagina(KxPagDados);
    pcOS = new QTabWidget(KxPagDados);
    pcOS->setObjectName(QStringLiteral("pcOS"));
    pagina->addWidget(pcOS);

    // General data.
    tsGerais = new QWidget(pcOS);
    auto* g = new QGridLayout(tsGerais);
    // Each edit gets the same object name as its dataset field. FocaRecusa relies on this, finding
    // the widget by the field name m_os reports.
    auto edit = [&](const char* nome, const QString& caption) {
        return TFinRegistro::Edit(tsGerais, nome, caption, dsOS, nome);
    };
    PK_OS = edit("PK_OS", QStringLiteral("Nro. Ordem Serviço"));
    PK_OS->SetReadOnly(true);
    // Both combos are unbound. The activated handlers write the selected letter to the field, and
    // MostraCabecalho reads the letter back to set the selection.
    OSINTERNAEXTERNA = new QComboBox(tsGerais);
    OSINTERNAEXTERNA->setObjectName(QStringLiteral("OSINTERNAEXTERNA"));
    OSINTERNAEXTERNA->addItem(QStringLiteral("EXTERNA"), QStringLiteral("E"));
    OSINTERNAEXTERNA->addItem(QStringLiteral("INTERNA"), QStringLiteral("I"));
    TIPOOS = new QComboBox(tsGerais);
    TIPOOS->setObjectName(QStringLiteral("TIPOOS"));
    TIPOOS->addItem(QStringLiteral("PREVENTIVA"), QStringLiteral("P"));
    TIPOOS->addItem(QStringLiteral("CORRETIVA"), QStringLiteral("C"));
    TIPOOS->addItem(QStringLiteral("AVULSA"), QStringLiteral("A"));
    DATAABERTURA = edit("DATAABERTURA", QStringLiteral("Data Abertura"));
    HORAABERTURA = edit("HORAABERTURA", QStringLiteral("Hora"));
    DATAFECHAMENTO = edit("DATAFECHAMENTO", QStringLiteral("Data Fechamento"));
    HORAFECHAMENTO = edit("HORAFECHAMENTO", QStringLiteral("Hora"));
    FK_EQUIPAMENTO = edit("FK_EQUIPAMENTO", QStringLiteral("Equipamento"));
    FK_CONTRATOSERVICO = edit("FK_CONTRATOSERVICO", QStringLiteral(" Contrato"));
    FK_CLIFOR = edit("FK_CLIFOR", QStringLiteral("Cliente"));
    DESCRICAODEFEITO = edit("DESCRICAODEFEITO", QStringLiteral("Descrição do Defeito"));
    QTDECONTROLE = edit("QTDECONTROLE", QStringLiteral("Quantidade Controle"));
    LOCALSERVICO = edit("LOCALSERVICO", QStringLiteral("Local de Serviço"));
    SOLICITANTE = edit("SOLICITANTE", QStringLiteral("Solicitante"));
    FK_TECNICO = edit("FK_TECNICO", QStringLiteral("Técnico"));
    OBSERVACAO = edit("OBSERVACAO", QStringLiteral("Observações"));
    btnConsultaEquipamento = new QPushButton(QStringLiteral("&Consulta do Equipamento"), tsGerais);
    btnLocalServico = new QPushButton(QStringLiteral("..."), tsGerais);
    btnLocalServico->setObjectName(QStringLiteral("btnLocalServico"));
    btnLocalServico->setToolTip(QStringLiteral("consulta locais de serviços conf. contrato do cliente ..."));
    g->addWidget(new QLabel(QStringLiteral("Grupo da O.S."), tsGerais), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Tipo da O.S."), tsGerais), 0, 1);
    g->addWidget(OSINTERNAEXTERNA, 1, 0);
    g->addWidget(TIPOOS, 1, 1);
    g->addWidget(PK_OS, 1, 2);
    g->addWidget(DATAABERTURA, 2, 0);
    g->addWidget(HORAABERTURA, 2, 1);
    g->addWidget(DATAFECHAMENTO, 2, 2);
    g->addWidget(HORAFECHAMENTO, 2, 3);
    g->addWidget(FK_EQUIPAMENTO, 3, 0);
    g->addWidget(btnConsultaEquipamento, 3, 1);
    g->addWidget(FK_CONTRATOSERVICO, 3, 2);
    g->addWidget(FK_CLIFOR, 3, 3);
    g->addWidget(DESCRICAODEFEITO, 4, 0, 1, 4);
    g->addWidget(QTDECONTROLE, 5, 0);
    g->addWidget(LOCALSERVICO, 5, 1, 1, 2);
    g->addWidget(btnLocalServico, 5, 3);
    g->addWidget(SOLICITANTE, 6, 0);
    g->addWidget(FK_TECNICO, 6, 1);
    g->addWidget(OBSERVACAO, 7, 0, 1, 4);
    // The technician's journey.
    const char* const viagem[][3] = {{"DTSAIDAEMP", "HRSAIDAEMP", "KMSAIDAEMP"},
                                     {"DTCHEGADACLI", "HRCHEGADACLI", "KMCHEGADACLI"},
                                     {"DTSAIDACLI", "HRSAIDACLI", "KMSAIDACLI"},
                                     {"DTCHEGADAEMP", "HRCHEGADAEMP", "KMCHEGADAEMP"}};
    const QString rotulos[] = {QStringLiteral("Empresa - Saida"), QStringLiteral("Cliente - Chegada"),
                               QStringLiteral("Cliente - Saida"), QStringLiteral("Empresa - Chegada")};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(new QLabel(rotulos[i], tsGerais), 8 + i, 0);
        g->addWidget(edit(viagem[i][0], QStringLiteral("Data")), 8 + i, 1);
        g->addWidget(edit(viagem[i][1], QStringLiteral("Hora")), 8 + i, 2);
        g->addWidget(edit(viagem[i][2], QStringLiteral("Km")), 8 + i, 3);
    }
    pcOS->addTab(tsGerais, QStringLiteral("Dados &Gerais"));

    // Items.
    tsItens = new QWidget(pcOS);
    auto* li = new QVBoxLayout(tsItens);
    dbgItens = manos::Grade(tsItens, "dbgItens",
                            {QStringLiteral("Código Produto"), QStringLiteral("Descrição do Produto"),
                             QStringLiteral("Quantidade"), QStringLiteral("Unid.Física"), QStringLiteral("Valor"),
                             QStringLiteral("Total"), QStringLiteral("Faturar"), QStringLiteral("Local Estoque")});
    li->addWidget(dbgItens);
    auto* linhaItem = new QHBoxLayout();
    edProduto = new QLineEdit(tsItens);
    // The item editors are also named after their fields, so FocaRecusa can focus them when m_os
    // refuses a value.
    edProduto->setObjectName(QStringLiteral("FK_PRODUTO"));
    edProduto->setPlaceholderText(QStringLiteral("Produto"));
    edQuantidade = new QLineEdit(tsItens);
    edQuantidade->setObjectName(QStringLiteral("QUANTIDADE"));
    edQuantidade->setPlaceholderText(QStringLiteral("Quantidade"));
    edPreco = new QLineEdit(tsItens);
    edPreco->setObjectName(QStringLiteral("PRUNITARIOREAL"));
    edPreco->setPlaceholderText(QStringLiteral("Valor Unitário R$"));
    ckFaturar = new QCheckBox(QStringLiteral("Faturar Ítem"), tsItens);
    ckFaturar->setObjectName(QStringLiteral("FATURAR"));
    ckFaturar->setToolTip(QStringLiteral("Fatura este ítem da O.S. ..."));
    btNovoItem = new QPushButton(QStringLiteral("Novo"), tsItens);
    btGravaItem = new QPushButton(QStringLiteral("Gravar"), tsItens);
    btExcluiItem = new QPushButton(QStringLiteral("Excluir"), tsItens);
    btCancelaItem = new QPushButton(QStringLiteral("Cancelar"), tsItens);
    for (QWidget* w : std::initializer_list<QWidget*>{edProduto, edQuantidade, edPreco, ckFaturar, btNovoItem,
                                                      btGravaItem, btExcluiItem, btCancelaItem})
        linhaItem->addWidget(w);
    li->addLayout(linhaItem);
    auto* botoesItem = new QHBoxLayout();
    spbGerarNota = new QPushButton(QStringLiteral("&Gerar Nota"), tsItens);
    btnGerarRequisicao = new QPushButton(QStringLiteral("Gerar Requisição"), tsItens);
    btnGerarRequisicao->setToolTip(
        QStringLiteral("Gerar Requisição de Material - F1 Pesquisa Finalidade da Requisição."));
    BtnRmGerada = new QPushButton(QStringLiteral("Requisições Geradas"), tsItens);
    btnArvoreProd = new QPushButton(QStringLiteral("Trazer Produtos da Arvore"), tsItens);
    for (QWidget* w : std::initializer_list<QWidget*>{spbGerarNota, btnGerarRequisicao, BtnRmGerada, btnArvoreProd})
        botoesItem->addWidget(w);
    botoesItem->addStretch();
    li->addLayout(botoesItem);
    pcOS->addTab(tsItens, QStringLiteral("&Ítens da O.S."));

    // Checklist.
    tsPreventiva = new QWidget(pcOS);
    auto* lp = new QVBoxLayout(tsPreventiva);
    dbgPreventiva = manos::Grade(tsPreventiva, "dbgPreventiva",
                                 {QStringLiteral("Produto"), QStringLiteral("Situação"), QStringLiteral("Qtde Usada"),
                                  QStringLiteral("Próxima Troca")});
    lp->addWidget(dbgPreventiva);
    auto* linhaPrev = new QHBoxLayout();
    cbSituacao = new QComboBox(tsPreventiva);
    cbSituacao->setObjectName(QStringLiteral("SITUACAO"));
    // An empty first entry lets AplicaPreventiva clear the situation. Unknown codes also fall back
    // to this entry.
    cbSituacao->addItem(QString(), QString());
    for (const char* s : manos::kSituacoes)
        cbSituacao->addItem(QString::fromLatin1(s), QString(QLatin1Char(s[0])));
    edQtdeUsada = new QLineEdit(tsPreventiva);
    edQtdeUsada->setPlaceholderText(QStringLiteral("Qtde Usada"));
    edProximaTroca = new QLineEdit(tsPreventiva);
    edProximaTroca->setPlaceholderText(QStringLiteral("Próxima Troca"));
    btAplicaPreventiva = new QPushButton(QStringLiteral("Aplicar"), tsPreventiva);
    btnCarregaPreventiva = new QPushButton(QStringLiteral("&Carrega Preventiva"), tsPreventiva);
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbSituacao, edQtdeUsada, edProximaTroca, btAplicaPreventiva, btnCarregaPreventiva})
        linhaPrev->addWidget(w);
    lp->addLayout(linhaPrev);
    pcOS->addTab(tsPreventiva, QStringLiteral("Ítens da preventiva"));

    tsRetorno = new QWidget(pcOS);
    auto* lr = new QVBoxLayout(tsRetorno);
    fraResposta = new TManFraResposta(tsRetorno);
    lr->addWidget(fraResposta);
    pcOS->addTab(tsRetorno, QStringLiteral("Retorno da O.S."));

    auto* botoes = new QHBoxLayout();
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), KxPagDados);
    btnImprimir->setToolTip(QStringLiteral("imprimir OS(s) ..."));
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    pagina->addLayout(botoes);

    // Every button is wired through Protegido, so an EKxError from any handler becomes a message,
    // not an escaped exception.
    auto liga = [this](QPushButton* b, void (TmanOS::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { Protegido([&] { (this->*f)(); }); });
    };
    liga(btNovoItem, &TmanOS::NovoItem);
    liga(btGravaItem, &TmanOS::GravaItem);
    liga(btExcluiItem, &TmanOS::ExcluiItem);
    liga(btCancelaItem, &TmanOS::CancelaItem);
    liga(spbGerarNota, &TmanOS::GeraNota);
    liga(btnGerarRequisicao, &TmanOS::GeraRequisicao);
    liga(BtnRmGerada, &TmanOS::RequisicoesGeradas);
    liga(btnArvoreProd, &TmanOS::TrazProdutosArvore);
    liga(btAplicaPreventiva, &TmanOS::AplicaPreventiva);
    liga(btnCarregaPreventiva, &TmanOS::CarregaPreventiva);
    liga(btnLocalServico, &TmanOS::ConsultaLocalServico);
    liga(btnConsultaEquipamento, &TmanOS::ConsultaEquipamento);
    liga(btnImprimir, &TmanOS::ImprimeOrdemServico);
    connect(edProduto, &QLineEdit::editingFinished, this, [this] { Protegido([&] { ProdutoDigitado(); }); });
    connect(edQuantidade, &QLineEdit::editingFinished, this, [this] { Protegido([&] { QuantidadeDigitada(); }); });
    connect(edPreco, &QLineEdit::editingFinished, this, [this] { Protegido([&] { PrecoDigitado(); }); });
    connect(OSINTERNAEXTERNA, qOverload<int>(&QComboBox::activated), this, [this](int) {
        Protegido([&] {
            // The combo changes the order only while it is in edit; otherwise the selection is
            // left as it is until the next MostraCabecalho.
            if (!m_os->EmEdicao())
                return;
            m_os->OS()->FieldByName(QStringLiteral("OSINTERNAEXTERNA"))->SetAsString(OSINTERNAEXTERNA->currentData().toString());
            m_os->GrupoAlterado();
            MostraCabecalho();
        });
    });
    connect(TIPOOS, qOverload<int>(&QComboBox::activated), this, [this](int) {
        Protegido([&] {
            if (!m_os->EmEdicao())
                return;
            m_os->OS()->FieldByName(QStringLiteral("TIPOOS"))->SetAsString(TIPOOS->currentData().toString());
            m_os->OS()->FieldByName(QStringLiteral("FK_QUESTIONARIO"))->SetAsLargeInt(1);
            MostraCabecalho();
        });
    });
    connect(FK_EQUIPAMENTO, &QLineEdit::editingFinished, this, [this] { Protegido([&] { EquipamentoAlterado(); }); });
    connect(FK_CONTRATOSERVICO, &QLineEdit::editingFinished, this, [this] {
        Protegido([&] {
            // ContratoAlterado's result decides whether the service place can be typed or chosen;
            // a true result locks both widgets.
            const bool fixo = m_os->ContratoAlterado();
            LOCALSERVICO->setEnabled(!fixo);
            btnLocalServico->setEnabled(!fixo);
        });
    });
    connect(DATAFECHAMENTO, &QLineEdit::editingFinished, this, [this] {
        Protegido([&] {
            if (!m_os->EmEdicao())
                return;
            TKxDataSet* q = m_os->OS();
            // Clearing the closing date clears the hour too. Setting it fills the hour from the
            // default connection's DATETIME as hh:mm, and focus moves there so it can be adjusted.
            if (q->FieldByName(QStringLiteral("DATAFECHAMENTO"))->IsNull()) {
                q->FieldByName(QStringLiteral("HORAFECHAMENTO"))->Clear();
                return;
            }
            q->FieldByName(QStringLiteral("HORAFECHAMENTO"))
                ->SetAsString(TKxConnection::GetDefault()->DATETIME().toString(QStringLiteral("hh:mm")));
            HORAFECHAMENTO->setFocus();
        });
    });
    connect(dbgPreventiva, &QTableWidget::currentCellChanged, this, [this](int linha) {
        TKxDataSet* p = m_os->Preventiva();
        // The refill in MostraPreventiva fires this signal, so m_mostrando skips it. Grid row i is
        // record i+1 because RecNo counts from 1.
        if (m_mostrando || linha < 0 || !p->Active() || linha >= p->RecordCount())
            return;
        p->SetRecNo(linha + 1);
        const QString s = p->FieldByName(QStringLiteral("SITUACAO"))->AsString().trimmed();
        // A code the combo doesn't know gives -1, and qMax turns that into the empty entry.
        cbSituacao->setCurrentIndex(qMax(0, cbSituacao->findData(s)));
        edQtdeUsada->setText(manos::Numero(p->FieldByName(QStringLiteral("QTDEUSADA"))));
        edProximaTroca->setText(manos::Numero(p->FieldByName(QStringLiteral("QTDEPROXIMATROCA"))));
    });
    connect(dbgItens, &QTableWidget::currentCellChanged, this, [this](int linha) {
        TKxDataSet* it = m_os->Itens();
        // The row is ignored while an item is being edited, so clicking another row neither moves
        // off the record nor overwrites the typed values.
        if (m_mostrando || linha < 0 || !it->Active() || TCampoTelas::Editando(it) || linha >= it->RecordCount())
            return;
        it->SetRecNo(linha + 1);
        edProduto->setText(it->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed());
        edQuantidade->setText(manos::Numero(it->FieldByName(QStringLiteral("QUANTIDADE"))));
        edPreco->setText(manos::Numero(it->FieldByName(QStringLiteral("PRUNITARIOREAL"))));
        ckFaturar->setChecked(it->FieldByName(QStringLiteral("FATURAR"))->AsString() == QLatin1String("1"));
    });
}

TmanOS::~TmanOS() = default;

// Only EKxError is caught; any other exception propagates. A leading '-' is dropped from the
// message, so "-A tela..." is shown without it.
void TmanOS::Protegido(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        QString texto = erro.Message();
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        Mensagem(texto);
        FocaRecusa();
    }
}

void TmanOS::FocaRecusa()
{
    // Focus moves only when m_os names a field and a widget with that object name exists and is
    // enabled.
    const QString campo = m_os->CampoRecusa();
    if (campo.isEmpty())
        return;
    if (QWidget* w = findChild<QWidget*>(campo); w && w->isEnabled())
        w->setFocus();
}

void TmanOS::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(m_os->OS());
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

void TmanOS::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The search SQL is rebuilt on each activation with the session company's number and passed
    // with the m_pesquisaCriada flag.
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, LookUpForm,
                               manos::kSqlPesquisa + QString::number(TFinRegistro::EmpresaDaSessao()) +
                                   QStringLiteral(" ORDER BY OS.PK_OS"));
}

void TmanOS::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    // Pending changes to the order are discarded through m_os once the close is allowed.
    m_os->Cancela();
    TFormPadraoSql::closeEvent(event);
}

void TmanOS::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // The purpose of the next requisitions.
        Protegido([&] {
            // F1 anywhere on the form picks the purpose of later requisitions, through the hook
            // when one is set and a list dialog otherwise. Only a positive key replaces
            // m_finalidade, so a cancelled choice keeps the previous one.
            const qint64 escolhida = EscolheFinalidade ? EscolheFinalidade()
                                                       : TManSelecaoLista::Escolhe(
                                                             this, QStringLiteral("Finalidade da Requisição"),
                                                             QStringLiteral("SELECT PK_RMFINALIDADE, DESCRICAO FROM "
                                                                            "RMFINALIDADE ORDER BY PK_RMFINALIDADE"),
                                                             {QStringLiteral("pk_RmFinalidade"), QStringLiteral("Descrição")});
            if (escolhida > 0)
                m_finalidade = escolhida;
        });
        return;
    }
    TFormPadraoSql::keyPressEvent(event);
}

void TmanOS::HabilitaEdicao(bool sim)
{
    tsGerais->setEnabled(sim);
    // The items tab stays enabled so the grid can be browsed outside edit. The editors and item
    // buttons follow the sim flag, while the note and requisition buttons stay enabled.
    tsItens->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{edProduto, edQuantidade, edPreco, ckFaturar, btNovoItem,
                                                      btGravaItem, btExcluiItem, btCancelaItem, btnArvoreProd})
        w->setEnabled(sim);
    btnCarregaPreventiva->setEnabled(sim);
    btAplicaPreventiva->setEnabled(sim);
    fraResposta->setEnabled(sim);
    const bool fechada = m_os->Fechada();
    // The closing date and hour can be edited only while editing an order that m_os does not
    // report as closed.
    DATAFECHAMENTO->setEnabled(sim && !fechada);
    HORAFECHAMENTO->setEnabled(sim && !fechada);
    if (sim && m_os->EmEdicao())
        OSINTERNAEXTERNA->setFocus();
}

void TmanOS::MostraCabecalho()
{
    TKxDataSet* q = m_os->OS();
    // A current row exists when the dataset is open and either has a record or is inserting.
    // Without one, both codes are empty, findData returns -1 and the combos show nothing.
    const bool linha = q->Active() && (!q->IsEmpty() || q->State() == dsInsert);
    const QString grupo = linha ? q->FieldByName(QStringLiteral("OSINTERNAEXTERNA"))->AsString().trimmed() : QString();
    const QString tipo = linha ? q->FieldByName(QStringLiteral("TIPOOS"))->AsString().trimmed() : QString();
    OSINTERNAEXTERNA->setCurrentIndex(OSINTERNAEXTERNA->findData(grupo));
    TIPOOS->setCurrentIndex(TIPOOS->findData(tipo));
    QString caption = QStringLiteral("&Ítens da O.S.");
    // The items tab caption follows the type: P for preventive, C for corrective, and anything
    // else keeps the generic caption.
    if (tipo == QLatin1String("P"))
        caption = QStringLiteral("&Ítens para Preventiva");
    else if (tipo == QLatin1String("C"))
        caption = QStringLiteral("&Ítens para Corretiva");
    pcOS->setTabText(pcOS->indexOf(tsItens), caption);
}

void TmanOS::MostraItens()
{
    m_mostrando = true;
    TKxDataSet* it = m_os->Itens();
    dbgItens->setRowCount(0);
    if (it->Active()) {
        const int atual = it->RecNo();
        // Walking the records moves the cursor. The position saved before the walk is restored
        // only when it was positive.
        for (it->First(); !it->Eof(); it->Next()) {
            const int i = dbgItens->rowCount();
            dbgItens->insertRow(i);
            const QString produto = it->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
            CelulaOS(dbgItens, i, 0, produto);
            CelulaOS(dbgItens, i, 1,
                   manos::Descricao(QStringLiteral("SELECT DESCRICAO FROM FATPRODUTO WHERE PK_PRODUTO = :K"), produto));
            CelulaOS(dbgItens, i, 2, manos::Numero(it->FieldByName(QStringLiteral("QUANTIDADE"))));
            CelulaOS(dbgItens, i, 3, it->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->AsString().trimmed());
            CelulaOS(dbgItens, i, 4, manos::Numero(it->FieldByName(QStringLiteral("PRUNITARIOREAL"))));
            CelulaOS(dbgItens, i, 5, manos::Numero(it->FieldByName(QStringLiteral("TOTALITEM"))));
            CelulaOS(dbgItens, i, 6,
                   it->FieldByName(QStringLiteral("FATURAR"))->AsString() == QLatin1String("1") ? QStringLiteral("SIM")
                                                                                               : QStringLiteral("não"));
            CelulaOS(dbgItens, i, 7,
                   manos::Descricao(QStringLiteral("SELECT DESCRICAO FROM FATLOCALESTOQUE WHERE PK_LOCALESTOQUE = :K"),
                                    it->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->AsLargeInt()));
        }
        if (atual > 0)
            it->SetRecNo(atual);
    }
    m_mostrando = false;
}

void TmanOS::MostraPreventiva()
{
    m_mostrando = true;
    TKxDataSet* p = m_os->Preventiva();
    dbgPreventiva->setRowCount(0);
    if (p->Active()) {
        for (p->First(); !p->Eof(); p->Next()) {
            const int i = dbgPreventiva->rowCount();
            dbgPreventiva->insertRow(i);
            const QString produto = p->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
            CelulaOS(dbgPreventiva, i, 0,
                   manos::Descricao(QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :K"),
                                    produto));
            const QString s = p->FieldByName(QStringLiteral("SITUACAO"))->AsString().trimmed();
            QString situacao;
            // The situation is decoded by its first letter. A blank or unknown code leaves the
            // cell empty.
            for (const char* nome : manos::kSituacoes)
                if (!s.isEmpty() && s.at(0) == QLatin1Char(nome[0]))
                    situacao = QString::fromLatin1(nome);
            CelulaOS(dbgPreventiva, i, 1, situacao);
            CelulaOS(dbgPreventiva, i, 2, manos::Numero(p->FieldByName(QStringLiteral("QTDEUSADA"))));
            CelulaOS(dbgPreventiva, i, 3, manos::Numero(p->FieldByName(QStringLiteral("QTDEPROXIMATROCA"))));
        }
    }
    m_mostrando = false;
}

void TmanOS::CarregaQuestionario()
{
    TKxDataSet* q = m_os->OS();
    const bool linha = q->Active() && (!q->IsEmpty() || q->State() == dsInsert);
    const QString tipo = linha ? q->FieldByName(QStringLiteral("TIPOOS"))->AsString().trimmed() : QString();
    // Only preventive and corrective orders use the service-order rule's questionnaire; any other
    // type passes rule 0.
    const qint64 regra = tipo == QLatin1String("P") || tipo == QLatin1String("C") ? TClassRegraNegocio::RegraOrdemServico : 0;
    fraResposta->Questionario = TClassRegraNegocio::QuestionarioDaRegra(regra);
    // Answers are tied to the order's key, with "O" as the origin type.
    fraResposta->Origem = m_os->Chave();
    fraResposta->TipoOrigem = QStringLiteral("O");
    fraResposta->CarregaRespostas();
}

void TmanOS::AbreOrdem(qint64 os)
{
    // The order is loaded first, because every step after it reads the loaded records. The screen
    // ends in view mode.
    m_os->Abre(os);
    pcOS->setCurrentWidget(tsGerais);
    MostraCabecalho();
    MostraItens();
    MostraPreventiva();
    CarregaQuestionario();
    EquipamentoAlterado();
    HabilitaEdicao(false);
}

void TmanOS::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() != KxPagDados) {
        // Leaving the data page closes the order header.
        m_os->OS()->Close();
        return;
    }
    bool ok = false;
    const qint64 chave = LookUpForm->GetFieldValue(QStringLiteral("Ordem Serviço")).trimmed().toLongLong(&ok);
    // A search row without a numeric key opens -1. Any refusal from AbreOrdem is shown by
    // Protegido.
    Protegido([&] { AbreOrdem(ok ? chave : -1); });
}

bool TmanOS::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TmanOS::EquipamentoAlterado()
{
    const QString equipamento = TCampoTelas::Texto(m_os->OS(), "FK_EQUIPAMENTO");
    // Nothing happens without an equipment code. The meter name, when one exists, relabels the
    // control quantity; for example, "HORIMETRO" becomes "Horimetro".
    if (equipamento.isEmpty())
        return;
    auto classe = TEntidadeCustom::Create<TClassEquipamento>();
    const QString medidor = classe->NomeMedidor(equipamento);
    if (!medidor.isEmpty())
        QTDECONTROLE->SetCaption(medidor.left(1).toUpper() + medidor.mid(1).toLower());
    // The last equipment exit is fetched only while the order is in edit.
    if (m_os->EmEdicao())
        m_os->BuscaUltimaSaidaEquipamento();
}

void TmanOS::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    // The order keeps its own transaction: each operation runs here, whole.
    trap = false;
    Protegido([&] {
        switch (operation) {
        case kxNavNovo:
            m_os->Novo();
            MostraCabecalho();
            MostraItens();
            MostraPreventiva();
            CarregaQuestionario();
            HabilitaEdicao(true);
            break;
        case kxNavEditar:
            m_os->Edita();
            HabilitaEdicao(true);
            break;
        case kxNavDeletar:
            // Returning from the lambda leaves trap false, so nothing is deleted and the base
            // class does nothing either.
            if (Pergunta(QStringLiteral("Confirma \"exclusão\" desta Ordem de Serviço ?")) != IDYES)
                return;
            m_os->Exclui();
            // Told once the order is gone, not before.
            Mensagem(QStringLiteral("Exclusão Realizada !"), 1);
            // After a delete, the answers frame is switched off and both grids are rebuilt.
            fraResposta->setEnabled(false);
            MostraItens();
            MostraPreventiva();
            break;
        case kxNavGravar:
            // The callback reads m_os->Chave() when Grava calls it, not when the save starts. If
            // Grava throws, the steps after it are skipped and the screen stays in edit.
            m_os->Grava([this] {
                fraResposta->Origem = m_os->Chave();
                fraResposta->GravaRespostas();
            });
            HabilitaEdicao(false);
            pcOS->setCurrentWidget(tsGerais);
            MostraItens();
            MostraPreventiva();
            break;
        case kxNavCancelar:
            m_os->Cancela();
            HabilitaEdicao(false);
            MostraCabecalho();
            MostraItens();
            MostraPreventiva();
            break;
        default:
            // Any other operation sets trap back to true, so the base class handles it as usual.
            trap = true;
            break;
        }
    });
}

// ---------------------------------------------------------------------------
// Items

void TmanOS::NovoItem()
{
    // m_os starts the item record. The editors are then cleared, and their editingFinished
    // handlers fill the record as values are typed.
    m_os->NovoItem();
    edProduto->clear();
    edQuantidade->clear();
    edPreco->clear();
    ckFaturar->setChecked(false);
    edProduto->setFocus();
}

void TmanOS::ProdutoDigitado()
{
    TKxDataSet* it = m_os->Itens();
    // The editors are written to the record only while an item is in edit or insert; otherwise
    // typing has no effect on the data.
    if (!TCampoTelas::Editando(it))
        return;
    // The product code is uppercased. ProdutoDoItem may set the price, which is then shown back in
    // its editor.
    it->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(edProduto->text().trimmed().toUpper());
    m_os->ProdutoDoItem();
    edPreco->setText(manos::Numero(it->FieldByName(QStringLiteral("PRUNITARIOREAL"))));
}

void TmanOS::QuantidadeDigitada()
{
    TKxDataSet* it = m_os->Itens();
    if (!TCampoTelas::Editando(it))
        return;
    it->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsString(edQuantidade->text().trimmed());
    m_os->QuantidadeDoItem();
}

void TmanOS::PrecoDigitado()
{
    TKxDataSet* it = m_os->Itens();
    if (!TCampoTelas::Editando(it))
        return;
    it->FieldByName(QStringLiteral("PRUNITARIOREAL"))->SetAsString(edPreco->text().trimmed());
    m_os->PrecoDoItem();
}

void TmanOS::GravaItem()
{
    TKxDataSet* it = m_os->Itens();
    // When no item is in edit, the current item is put into edit, but only when one exists and the
    // order is in edit; otherwise nothing is saved.
    if (!TCampoTelas::Editando(it)) {
        if (it->Active() && !it->IsEmpty() && m_os->EmEdicao())
            it->Edit();
        else
            return;
    }
    it->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(edProduto->text().trimmed().toUpper());
    it->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsString(edQuantidade->text().trimmed());
    it->FieldByName(QStringLiteral("PRUNITARIOREAL"))->SetAsString(edPreco->text().trimmed());
    // The checkbox is stored as "1" or "0", the same values the grid and the row handler read
    // back.
    it->FieldByName(QStringLiteral("FATURAR"))->SetAsString(ckFaturar->isChecked() ? QStringLiteral("1")
                                                                                  : QStringLiteral("0"));
    m_os->GravaItem();
    MostraItens();
}

void TmanOS::ExcluiItem()
{
    TKxDataSet* it = m_os->Itens();
    if (!m_os->EmEdicao() || !it->Active() || it->IsEmpty() || !ConfirmaExclusao())
        return;
    // A pending item edit is dropped before the delete.
    if (TCampoTelas::Editando(it))
        it->Cancel();
    const int linha = dbgItens->currentRow();
    // The row selected in the grid decides which item is deleted; with no valid selection, the
    // cursor's record is deleted.
    if (linha >= 0 && linha < it->RecordCount())
        it->SetRecNo(linha + 1);
    it->Delete();
    MostraItens();
}

void TmanOS::CancelaItem()
{
    if (TCampoTelas::Editando(m_os->Itens()))
        m_os->Itens()->Cancel();
    MostraItens();
}

void TmanOS::TrazProdutosArvore()
{
    if (!m_os->EmEdicao())
        return;
    // Returning an empty product, as a cancelled choice does, brings nothing in.
    const QString produto = EscolheProdutoArvore ? EscolheProdutoArvore() : TFrmItemOSArvoreProduto::Executa(this);
    if (produto.isEmpty())
        return;
    try {
        // A false result means the product's tree defines no items.
        if (!m_os->IncluiItensArvore(produto))
            Mensagem(QStringLiteral("Não existem produtos definidos na Arvore do Produto"));
    } catch (...) {
        // The items already brought in stay.
        MostraItens();
        // The grid is refreshed before the error goes on to Protegido.
        throw;
    }
    MostraItens();
}

void TmanOS::GeraNota()
{
    // The note lives only for this call. It is shown modal, then linked to the order; if showing
    // it throws, LigaNota is skipped.
    std::unique_ptr<TNotaSaida> nota = m_os->GeraNotaServico();
    ExecutaNota(nota.get());
    m_os->LigaNota(nota.get());
}

void TmanOS::GeraRequisicao()
{
    // A cost centre is chosen on every call. A cancelled choice keeps the previous m_centroCusto,
    // and the purpose chosen with F1 goes along with it.
    const qint64 escolhido =
        EscolheCentroCusto ? EscolheCentroCusto()
                           : TManSelecaoLista::Escolhe(
                                 this, QStringLiteral("Selecione o Centro de Custo para gerar a Requisição"),
                                 QStringLiteral("SELECT PK_CENTROCUSTO, CODIGO, DESCRICAO FROM CONCENTROCUSTO WHERE "
                                                "ATIVO = '1' ORDER BY CODIGO"),
                                 {QStringLiteral("pk_CentroCusto"), QStringLiteral("Codigo"), QStringLiteral("Descrição")});
    if (escolhido > 0)
        m_centroCusto = escolhido;
    if (m_os->GeraRequisicaoMaterial(m_centroCusto, m_finalidade))
        Mensagem(QStringLiteral("Sucesso na geração da RM."), 1);
}

void TmanOS::RequisicoesGeradas()
{
    // Requisitions can be listed only for an order that has a key.
    if (m_os->Chave() > 0)
        TFrmConsultaRmOs::Consulta(m_os->Chave(), this);
}

// ---------------------------------------------------------------------------
// Checklist

void TmanOS::CarregaPreventiva()
{
    // The checklist can be loaded only while the order is in edit.
    if (!m_os->EmEdicao())
        return;
    m_os->CarregaPreventiva();
    MostraPreventiva();
}

void TmanOS::AplicaPreventiva()
{
    TKxDataSet* p = m_os->Preventiva();
    const int linha = dbgPreventiva->currentRow();
    // The grid's selected row picks the record, so nothing happens without a valid selection or
    // outside edit.
    if (!m_os->EmEdicao() || linha < 0 || linha >= p->RecordCount())
        return;
    p->SetRecNo(linha + 1);
    p->Edit();
    const QString situacao = cbSituacao->currentData().toString();
    if (situacao.isEmpty())
        p->FieldByName(QStringLiteral("SITUACAO"))->Clear();
    else
        p->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(situacao);
    // An empty editor clears its field rather than writing an empty string.
    for (const auto& [edit, campo] : {std::pair{edQtdeUsada, "QTDEUSADA"}, std::pair{edProximaTroca, "QTDEPROXIMATROCA"}}) {
        if (edit->text().trimmed().isEmpty())
            p->FieldByName(QString::fromLatin1(campo))->Clear();
        else
            p->FieldByName(QString::fromLatin1(campo))->SetAsString(edit->text().trimmed());
    }
    p->Post();
    MostraPreventiva();
    // The rebuild drops the selection, so the same row is selected again.
    dbgPreventiva->setCurrentCell(linha, 0);
}

// ---------------------------------------------------------------------------
// Lookups and print

void TmanOS::ConsultaLocalServico()
{
    // A non-numeric or empty client code becomes 0 before it is passed to the place lookup.
    const qint64 cliente = TCampoTelas::Texto(m_os->OS(), "FK_CLIFOR").toLongLong();
    const QString local = EscolheLocalServico ? EscolheLocalServico(cliente) : TmanConsLocalServico::Executa(cliente, this);
    // The chosen place is cut to 50 characters and written only while the order is in edit.
    if (!local.isEmpty() && m_os->EmEdicao())
        m_os->OS()->FieldByName(QStringLiteral("LOCALSERVICO"))->SetAsString(local.left(50));
}

void TmanOS::ConsultaEquipamento()
{
    // The equipment dialog runs even outside edit, but its choice is applied only while editing.
    TmanConsEquipamentos consulta(this);
    consulta.CreateForm();
    consulta.Empresa = TFinRegistro::EmpresaDaSessao();
    consulta.exec();
    if (m_os->EmEdicao() && !consulta.Equipamento.isEmpty()) {
        m_os->OS()->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(consulta.Equipamento);
        EquipamentoAlterado();
    }
}

void TmanOS::ImprimeOrdemServico()
{
    TKxDataSet* q = m_os->OS();
    const qint64 contrato = TCampoTelas::Texto(q, "FK_CONTRATOSERVICO").toLongLong();
    // An order without a service contract key is not printed.
    if (contrato <= 0)
        return;
    bool confirmado = false;
    if (EscolheImpressora) {
        confirmado = EscolheImpressora(m_impressora.get());
    } else {
        TDlgSelPrinter dialogo;
        dialogo.PrinterText = m_impressora.get();
        confirmado = dialogo.Execute(this);
    }
    // A cancelled printer choice prints nothing.
    if (!confirmado)
        return;
    const QString cliente = TCampoTelas::Texto(q, "FK_CLIFOR");
    const QString equipamento = TCampoTelas::Texto(q, "FK_EQUIPAMENTO");
    // Client, technician and equipment names are looked up by key, and an empty name is passed
    // when no row matches.
    m_os->ClasseOS()->ImprimeOS(
        *m_impressora, TCampoTelas::Texto(q, "PK_OS"), cliente,
        manos::Descricao(QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :K"), cliente.toLongLong()),
        TCampoTelas::Texto(q, "DESCRICAODEFEITO"),
        manos::Descricao(QStringLiteral("SELECT NOME FROM MANTECNICO WHERE PK_TECNICO = :K"),
                         TCampoTelas::Texto(q, "FK_TECNICO").toLongLong()),
        equipamento,
        manos::Descricao(QStringLiteral("SELECT DESCRICAO FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = :K"), equipamento),
        contrato, q->FieldByName(QStringLiteral("DATAABERTURA"))->AsDate());
}
