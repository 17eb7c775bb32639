/*
 * Builds the commercial tabs of the client and supplier screen: own prices, commission with
 * sellers, filters, complement and standard messages. Each tab's grid shows one of the screen's
 * detail sets read-only, and its edit panel is enabled only while that set's navigator, slaved to
 * the party set qCliFor, is inserting or editing. Grid cells replace stored keys with "key -
 * description" through a look-up query per call. A price edit can queue a history entry in
 * m_historicos; GravaHistoricos writes the queue with the party key and empties it only when the
 * connection commits.
 */
#include "mancliforcomercial.h"

#include "manclifor.h"
#include "mancliforcontroles.h"

#include "config.h"
#include "historicoprecocliente.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxsearchsql.h"
#include "lookupform.h"
#include "msgstack.h"
#include "screenregistry.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace mancliforcomercial {

// Builds a navigator bound to a detail set and its master set; every call here passes the screen's
// qCliFor as master, so the rows follow the loaded party.
TToolNavigator* Navegador(QWidget* parent, const char* name, TKxDataSet* dataSet, TKxDataSet* mestre)
{
    auto* navegador = new TToolNavigator(parent);
    navegador->setObjectName(QString::fromLatin1(name));
    navegador->SetKxDataSet(dataSet);
    navegador->SetDataSetDBMestre(mestre);
    return navegador;
}

// The source is owned by the given object, so it is released with that object.
TKxDataSource* Fonte(QObject* owner, TKxDataSet* dataSet)
{
    auto* fonte = new TKxDataSource(owner);
    fonte->SetDataSet(dataSet);
    return fonte;
}

// "key - description" of a look-up's row, as the grids show it.
QString ChaveDescricao(TKxConnection* conexao, const QString& sql, const QVariant& chave)
{
    // A null or blank key returns an empty string without running a query, so empty cells cost
    // nothing.
    if (chave.isNull() || chave.toString().trimmed().isEmpty())
        return {};
    // The query is held by a unique_ptr and freed on every return, including when Open throws.
    std::unique_ptr<TKxDataSet> linha(TKxDataSet::CreateQuery(sql));
    linha->SetConnection(conexao);
    linha->SetParamByName(QStringLiteral("CHAVE"), chave);
    linha->Open();
    // Only the first column of the first row is used; a key with no row gives an empty string.
    return linha->IsEmpty() ? QString() : linha->Fields(0)->AsString();
}

}  // namespace mancliforcomercial

// Each Cria step builds one tab and reads the screen's sets and dsCliFor, so these must exist
// before this object is built; the screen is the QObject parent and deletes it.
TFraCliForComercial::TFraCliForComercial(TManCliFor* form)
    : QObject(form), m_form(form)
{
    CriaPrecos();
    CriaComissao();
    CriaFiltros();
    CriaComplemento();
    CriaMensagens();
}

// The pages (and their navigators) belong to the screen's page control and go first.
TFraCliForComercial::~TFraCliForComercial() = default;

void TFraCliForComercial::CriaPrecos()
{
    using namespace mancliforcontroles;
    using namespace mancliforcomercial;
    tsPrecos = Painel(nullptr, "tsPrecos");
    auto* layout = new QVBoxLayout(tsPrecos);
    tnPrecoProduto = Navegador(tsPrecos, "tnPrecoProduto", m_form->qFatPrecoCliente, m_form->qCliFor);
    // Both navigator hooks go to the price handlers; the after-hook ignores the transaction error
    // flag.
    tnPrecoProduto->OnBeforeManagerRec = [this](int operation, bool& trap) { tnPrecoBefore(operation, trap); };
    tnPrecoProduto->OnAfterManagerRec = [this](int operation, bool) { tnPrecoAfter(operation); };
    auto* topo = new QHBoxLayout;
    topo->addWidget(tnPrecoProduto, 1);
    btnUltimosPrecos = new QPushButton(QStringLiteral("Ultimos Preços"), tsPrecos);
    btnUltimosPrecos->setObjectName(QStringLiteral("btnUltimosPrecos"));
    connect(btnUltimosPrecos, &QPushButton::clicked, this, [this] { UltimosPrecos(); });
    topo->addWidget(btnUltimosPrecos);
    layout->addLayout(topo);
    TKxDataSource* ds = Fonte(this, m_form->qFatPrecoCliente);
    grdPrecos = new TKxDbGrid(tsPrecos);
    grdPrecos->setObjectName(QStringLiteral("grdPrecos"));
    grdPrecos->SetDataSource(ds);
    // Every column is read-only; rows are changed only through the gbPreco controls below the
    // grid.
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdPrecos->Columns() = {coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produtos"), 300),
                            coluna(QStringLiteral("FK_INDICE"), QStringLiteral("Moeda"), 150),
                            coluna(QStringLiteral("VALOR"), QStringLiteral("Valor"), 100),
                            coluna(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição Específica do Produto"), 200),
                            coluna(QStringLiteral("CODPRODUTOESPECIFICO"), QStringLiteral("Código Específico"), 120),
                            coluna(QStringLiteral("COMISSAOESPECIFICA"), QStringLiteral("% Comissão"), 80)};
    grdPrecos->ColumnsChanged();
    grdPrecos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Product keys are padded to 30 characters before " - description", and currency keys to 4.
    // For example, product "123" shows "123", 27 spaces, " - " and the product's short
    // description. A key with no row still gets the " - " separator.
    grdPrecos->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (!field)
            return;
        TKxConnection* conexao = m_form->qFatPrecoCliente->Connection();
        const QString nome = field->FieldName().toUpper();
        if (nome == QLatin1String("FK_PRODUTO"))
            text = text.leftJustified(30, QLatin1Char(' ')) + QStringLiteral(" - ")
                   + ChaveDescricao(conexao, QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :CHAVE"), text.trimmed());
        else if (nome == QLatin1String("FK_INDICE"))
            text = text.leftJustified(4, QLatin1Char(' ')) + QStringLiteral(" - ")
                   + ChaveDescricao(conexao, QStringLiteral("SELECT DESCRICAO FROM ALLINDICE WHERE PK_INDICE = :CHAVE"), text.trimmed());
    };
    layout->addWidget(grdPrecos, 1);
    gbPreco = Painel(tsPrecos, "gbPreco");
    // Room for two rows of controls: two kLinha plus an 8-pixel margin.
    gbPreco->setMinimumHeight(2 * kLinha + 8);
    ldbProduto = Locate(gbPreco, "ldbProduto", QStringLiteral("Produto"), ds, QStringLiteral("FK_PRODUTO"), QStringLiteral("FATPRODUTO"),
                        QStringLiteral("PK_PRODUTO"), QStringLiteral("DESCRICAORED"), 8, 0, 300);
    ldbMoeda = Locate(gbPreco, "ldbMoeda", QStringLiteral("Moeda"), ds, QStringLiteral("FK_INDICE"), QStringLiteral("ALLINDICE"),
                      QStringLiteral("PK_INDICE"), QStringLiteral("DESCRICAO"), 316, 0, 160);
    ldbValor = Edit(gbPreco, "ldbValor", QStringLiteral("Valor"), ds, QStringLiteral("VALOR"), 484, 0, 110);
    ldbDescricaoProduto = Edit(gbPreco, "ldbDescricaoProduto", QStringLiteral("Descrição Específica do Produto"), ds,
                               QStringLiteral("DESCRICAO"), 8, kLinha, 300);
    ldbCodigoEspecifico = Edit(gbPreco, "ldbCodigoEspecifico", QStringLiteral("Código Específico"), ds,
                               QStringLiteral("CODPRODUTOESPECIFICO"), 316, kLinha, 160);
    ldbComissaoEspecifica = Edit(gbPreco, "ldbComissaoEspecifica", QStringLiteral("% Comissão"), ds,
                                 QStringLiteral("COMISSAOESPECIFICA"), 484, kLinha, 110);
    layout->addWidget(gbPreco);
    // The panel starts disabled; tnPrecoBefore enables it on new or edit.
    gbPreco->setEnabled(false);
}

// Runs before the price navigator acts. New and edit open the edit panel and lock the grid. Edit
// also keeps the current VALOR, or 0 with 6 decimals when null, as the old value for the history.
// Delete takes the user's confirmation as trap. Save refuses a blank required field by setting
// trap to false.
void TFraCliForComercial::tnPrecoBefore(int operation, bool& trap)
{
    TKxDataSet* q = m_form->qFatPrecoCliente;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        gbPreco->setEnabled(true);
        grdPrecos->setEnabled(false);
        m_editandoPreco = operation == kxNavEditar;
        if (m_editandoPreco) {
            TKxField* valor = q->FieldByName(QStringLiteral("VALOR"));
            m_valorAnterior = valor->IsNull() ? TKxDecimal(0, 6) : valor->AsBCD();
        }
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        // Product, currency and value are checked in that order; only the first blank one is
        // reported and focused, and the save stops there.
        for (const auto& [campo, controle] : {std::pair{"FK_PRODUTO", static_cast<TKxEdit*>(ldbProduto)},
                                              std::pair{"FK_INDICE", static_cast<TKxEdit*>(ldbMoeda)},
                                              std::pair{"VALOR", static_cast<TKxEdit*>(ldbValor)}}) {
            if (IsFieldEmpty(q->FieldByName(QString::fromLatin1(campo)))) {
                MensagemCampoEmBranco(controle->Caption());
                m_form->Foca(controle);
                trap = false;
                return;
            }
        }
        // History is queued only for an edit of an existing row, never for a new one. When the
        // Pede hook is not installed or returns false, nothing is queued. An entry keeps the
        // product key, the old value and the text the user typed.
        if (q->State() == dsEdit && m_editandoPreco) {
            // Asked now, written with the party.
            QString historico;
            if (THistoricoPrecoCliente::Pede && THistoricoPrecoCliente::Pede(historico))
                m_historicos.append({q->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString(), m_valorAnterior, historico});
        }
        break;
    }
    default:
        break;
    }
}

// Panel and grid follow whether the price set is still inserting or editing, so after a save, a
// cancel or a refusal the right one is enabled. The edit flag is cleared once editing ends.
void TFraCliForComercial::tnPrecoAfter(int operation)
{
    const bool editando = mancliforcontroles::Editando(m_form->qFatPrecoCliente);
    gbPreco->setEnabled(editando);
    grdPrecos->setEnabled(!editando);
    if (editando && (operation == kxNavNovo || operation == kxNavEditar))
        ldbProduto->setFocus();
    if (!editando)
        m_editandoPreco = false;
}

// Does nothing with an empty queue or with no Grava hook; in the second case the entries stay
// queued.
void TFraCliForComercial::GravaHistoricos(qint64 cliFor)
{
    if (m_historicos.isEmpty() || !THistoricoPrecoCliente::Grava)
        return;
    for (const THistorico& h : std::as_const(m_historicos))
        THistoricoPrecoCliente::Grava(h.Produto, h.ValorAnterior, cliFor, h.Historico);
    // The list is cleared only when the party's connection, or the default one, commits. A
    // rolled-back save keeps the entries, so they are written again on the next save.
    TKxConnection* conexao = m_form->qCliFor->Connection() ? m_form->qCliFor->Connection() : TKxConnection::GetDefault();
    conexao->OnCommit(this, [this] { m_historicos.clear(); });
}

// Needs a saved party (key above 0) and a current price row; otherwise it returns without showing
// anything.
void TFraCliForComercial::UltimosPrecos()
{
    TKxDataSet* q = m_form->qFatPrecoCliente;
    const qint64 chave = m_form->ChaveCliFor();
    if (chave <= 0 || !q->Active() || q->IsEmpty())
        return;
    TLookUpForm busca;
    busca.setObjectName(QStringLiteral("lkfUltPreco"));
    busca.Title = QStringLiteral("Ultimos Preços");
    // Shows the 30 newest log rows for the current row's product and this party, newest first,
    // with the user who made each change.
    busca.SetSQL({QStringLiteral("SELECT FIRST 30 L.DATA, U.NOME AS USUARIO, L.DESCRICAO AS HISTORICO, "
                                 "L.VALORANTERIOR AS VALOR_ANTERIOR FROM FATTABPRECOLOG L "
                                 "LEFT JOIN WFCOOPERADOR U ON U.PK_COOPERADOR = L.FK_COOPERADOR "
                                 "WHERE L.FK_CLIFOR = :PK_CLIFOR AND L.FK_PRODUTO = :PK_PRODUTO ORDER BY L.DATA DESC")});
    TKxSearchParam& cliente = busca.Parameters().ParamByName(QStringLiteral("PK_CLIFOR"));
    cliente.DataType = ftInteger;
    cliente.Value = chave;
    TKxSearchParam& produto = busca.Parameters().ParamByName(QStringLiteral("PK_PRODUTO"));
    produto.DataType = ftString;
    produto.Value = q->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString();
    busca.Execute();
}

// The commission percentage is a column of the party itself, bound through dsCliFor; the sellers
// are a separate detail set with their own navigator.
void TFraCliForComercial::CriaComissao()
{
    using namespace mancliforcontroles;
    using namespace mancliforcomercial;
    tsComissao = Painel(nullptr, "tsComissao");
    auto* layout = new QVBoxLayout(tsComissao);
    gpComissao = Painel(tsComissao, "gpComissao");
    gpComissao->setMinimumHeight(kLinha);
    ldbPercComissao = Edit(gpComissao, "ldbPercComissao", QStringLiteral("Percentual de comissão do cliente"), m_form->dsCliFor,
                           QStringLiteral("PERCCOMISSAO"), 8, 0, 120);
    layout->addWidget(gpComissao);
    auto* abas = new QTabWidget(tsComissao);
    auto* tsVendedores = new QWidget;
    abas->addTab(tsVendedores, QStringLiteral("&Vendedores"));
    layout->addWidget(abas, 1);
    auto* vend = new QVBoxLayout(tsVendedores);
    tnVendedores = Navegador(tsVendedores, "tnVendedores", m_form->qFatVendedorPorCliente, m_form->qCliFor);
    vend->addWidget(tnVendedores);
    TKxDataSource* ds = Fonte(this, m_form->qFatVendedorPorCliente);
    grdVendedores = new TKxDbGrid(tsVendedores);
    grdVendedores->setObjectName(QStringLiteral("grdVendedores"));
    grdVendedores->SetDataSource(ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdVendedores->Columns() = {coluna(QStringLiteral("FK_VENDEDOR"), QStringLiteral("Vendedor"), 300),
                                coluna(QStringLiteral("DATAINICIO"), QStringLiteral("Início Relacionamento"), 120),
                                coluna(QStringLiteral("DATATERMINO"), QStringLiteral("Término Relacionamento"), 120)};
    grdVendedores->ColumnsChanged();
    grdVendedores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Dots are removed from the shown key before the look-up, so "1.234" is looked up as 1234 and
    // shown as "1234 - name". A key with no party row leaves the cell blank.
    grdVendedores->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (!field || field->FieldName().compare(QLatin1String("FK_VENDEDOR"), Qt::CaseInsensitive) != 0)
            return;
        const QString chave = QString(text).remove(QLatin1Char('.')).trimmed();
        const QString nome = ChaveDescricao(m_form->qCliFor->Connection(),
                                            QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :CHAVE"), chave.toLongLong());
        text = chave.isEmpty() || nome.isEmpty() ? QString() : chave + QStringLiteral(" - ") + nome;
    };
    vend->addWidget(grdVendedores, 1);
    gbVendedor = Painel(tsVendedores, "gbVendedor");
    gbVendedor->setMinimumHeight(kLinha);
    ldbVendedor = Locate(gbVendedor, "ldbVendedor", QStringLiteral("Vendedor"), ds, QStringLiteral("FK_VENDEDOR"),
                         QStringLiteral("ALLCLIFOR"), QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"), 8, 0, 300);
    // Only parties whose VENDEDOR column is '1' can be chosen as seller.
    ldbVendedor->SetLocateWhere(QStringLiteral("VENDEDOR = '1'"));
    ldbDataInicio = Edit(gbVendedor, "ldbDataInicio", QStringLiteral("Início Relacionamento"), ds, QStringLiteral("DATAINICIO"), 316, 0, 110);
    ldbDataTermino = Edit(gbVendedor, "ldbDataTermino", QStringLiteral("Término Relacionamento"), ds, QStringLiteral("DATATERMINO"), 434, 0, 110);
    vend->addWidget(gbVendedor);
    gbVendedor->setEnabled(false);
    // CheckRequiredControls signals a blank seller with EKxAbort. The exception is caught here and
    // turned into a refused save (trap false), so it does not propagate out of the navigator.
    tnVendedores->OnBeforeManagerRec = [this](int operation, bool& trap) {
        if (operation == kxNavDeletar)
            trap = ConfirmaExclusao();
        else if (operation == kxNavGravar) {
            try {
                CheckRequiredControls({ldbVendedor});
            } catch (const EKxAbort&) {
                trap = false;
            }
        }
    };
    // The panel is enabled only right after new or edit, and only while the set is really editing.
    // Any other operation, including save and cancel, disables it.
    tnVendedores->OnAfterManagerRec = [this](int operation, bool) {
        const bool editando = operation == kxNavNovo || operation == kxNavEditar;
        gbVendedor->setEnabled(editando && mancliforcontroles::Editando(m_form->qFatVendedorPorCliente));
        if (gbVendedor->isEnabled())
            ldbVendedor->setFocus();
    };
}

// Lays out ten filter pickers in two columns of five. For example, filter 7 has column 1 and row
// 1, so it sits at x 388 and y kLinha, with its button at x 714. Filtros[n-1] is bound to
// FK_FILTROn of the party, and button n opens the filters screen for kind n.
void TFraCliForComercial::CriaFiltros()
{
    using namespace mancliforcontroles;
    tsFiltros = Painel(nullptr, "tsFiltros");
    auto* layout = new QVBoxLayout(tsFiltros);
    PanelFiltros = Painel(tsFiltros, "PanelFiltros");
    PanelFiltros->setMinimumHeight(5 * kLinha + 8);
    layout->addWidget(PanelFiltros);
    layout->addStretch(1);
    for (int n = 1; n <= 10; ++n) {
        const int coluna = (n - 1) / 5;
        const int y = ((n - 1) % 5) * kLinha;
        const QByteArray nome = "ldbFiltro" + QByteArray::number(n);
        TKxLocateCode* filtro = Locate(PanelFiltros, nome.constData(), QStringLiteral("Filtro ") + QString::number(n), m_form->dsCliFor,
                                       QStringLiteral("FK_FILTRO") + QString::number(n), QStringLiteral("ALLFILTRO"),
                                       QStringLiteral("PK_FILTRO"), QStringLiteral("DESCRICAO;CODIGO"), 8 + coluna * 380, y, 320);
        Filtros.append(filtro);
        const QByteArray botao = "btnFiltro" + QByteArray::number(n);
        QPushButton* link = Botao(PanelFiltros, botao.constData(), QStringLiteral("..."), 334 + coluna * 380, y, 28);
        link->setToolTip(QStringLiteral("Filtros"));
        BotoesFiltro.append(link);
        connect(link, &QPushButton::clicked, this, [this, n] { AbreFiltros(n); });
    }
}

void TFraCliForComercial::PreparaFiltros()
{
    // When the general setting TIPOFILTROUNICO is "1", every picker can choose any filter row.
    // Otherwise picker n only offers rows whose TIPO equals n.
    const bool unico = GetConfigGeral()->GetValue(QStringLiteral("TIPOFILTROUNICO")).toString().trimmed() == QLatin1String("1");
    for (int n = 1; n <= Filtros.size(); ++n)
        Filtros.at(n - 1)->SetLocateWhere(unico ? QString() : QStringLiteral("TIPO = ") + QString::number(n));
}

void TFraCliForComercial::AtualizaCaptionsFiltros()
{
    // Captions are reset first, so a kind with no named row falls back to "Filtro n" instead of
    // keeping a stale name.
    for (int n = 1; n <= Filtros.size(); ++n)
        Filtros.at(n - 1)->SetCaption(QStringLiteral("Filtro ") + QString::number(n));
    // The row of code "1" of a kind names the kind.
    std::unique_ptr<TKxDataSet> nomes =
        OpenSQL(QStringLiteral("SELECT DESCRICAO, TIPO FROM ALLFILTRO WHERE CODIGO = '1' AND TIPO <= 10 ORDER BY TIPO"));
    for (nomes->First(); !nomes->Eof(); nomes->Next()) {
        const int tipo = nomes->Fields(1)->AsInteger();
        // Kinds outside 1..number of pickers are ignored.
        if (tipo >= 1 && tipo <= Filtros.size())
            Filtros.at(tipo - 1)->SetCaption(nomes->Fields(0)->AsString());
    }
}

// Returns silently when the filters screen is not registered or no message stack is installed.
void TFraCliForComercial::AbreFiltros(int tipo)
{
    const TScreenRegistry::TEntry* entry = TScreenRegistry::Find(QStringLiteral("TManFiltros"));
    TMsgStack* pilha = TFormPadraoGeral::PilhaMensagens ? TFormPadraoGeral::PilhaMensagens() : nullptr;
    if (!entry || !pilha)
        return;
    // The kind is pushed as the "ManFiltros" message before the screen is created and run.
    pilha->Push(TMsgObject(), QStringLiteral("ManFiltros"), {QString::number(tipo)});
    // The screen gets this screen as parent and this screen's rights. It runs modally only when it
    // is a dialog, and it is destroyed on return after DestroyForm.
    std::unique_ptr<QWidget> tela(entry->Create(m_form));
    auto* padrao = qobject_cast<TFormPadraoGeral*>(tela.get());
    if (padrao) {
        padrao->SetDireitos(m_form->Direitos());
        padrao->CreateForm();
    }
    if (auto* dialogo = qobject_cast<QDialog*>(tela.get()))
        KxExecModal(dialogo);
    if (padrao)
        padrao->DestroyForm();
}

void TFraCliForComercial::CriaComplemento()
{
    using namespace mancliforcontroles;
    tsComplemento = Painel(nullptr, "tsComplemento");
    auto* layout = new QVBoxLayout(tsComplemento);
    PanelCompl = Painel(tsComplemento, "PanelCompl");
    PanelCompl->setMinimumHeight(2 * kLinha + 8);
    layout->addWidget(PanelCompl);
    layout->addStretch(1);
    btnLicencaQuimica = Botao(PanelCompl, "btnLicencaQuimica", QStringLiteral("Licença Química"), 8, 0, 130);
    ldbCentroCusto = Locate(PanelCompl, "ldbCentroCusto", QStringLiteral("Centro de Custo"), m_form->dsCliFor,
                            QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("CONCENTROCUSTO"), QStringLiteral("PK_CENTROCUSTO"),
                            QStringLiteral("DESCRICAO"), 146, 0, 260);
    // Only active cost centres can be chosen.
    ldbCentroCusto->SetLocateWhere(QStringLiteral("ATIVO = '1'"));
    ldbAliqBeneficiamento = Edit(PanelCompl, "ldbAliqBeneficiamento", QStringLiteral("Aliq. Beneficiamento"), m_form->dsCliFor,
                                 QStringLiteral("ALIQBENEFICIAMENTO"), 414, 0, 110);
    ldbApropFinan = Locate(PanelCompl, "ldbApropFinan", QStringLiteral("Apropriação Financeira"), m_form->dsCliFor,
                           QStringLiteral("FK_APROPFINANPADRAO"), QStringLiteral("FINAPROPFINAN"), QStringLiteral("PK_APROPFINAN"),
                           QStringLiteral("DESCRICAO"), 146, kLinha, 260);
    // On leaving the field, a filled key that Localiza cannot find is reported, and EKxAbort
    // aborts the exit. An empty field, or a closed party set, passes.
    ldbApropFinan->OnExit = [this](QWidget*) {
        TKxField* campo = m_form->qCliFor->Active() ? m_form->qCliFor->FieldByName(QStringLiteral("FK_APROPFINANPADRAO")) : nullptr;
        if (campo && !campo->IsNull() && !ldbApropFinan->Localiza()) {
            Mensagem(QStringLiteral("Apropriação não encontrada"), 0);
            throw EKxAbort();
        }
    };
}

void TFraCliForComercial::CriaMensagens()
{
    using namespace mancliforcontroles;
    using namespace mancliforcomercial;
    tsMensagens = Painel(nullptr, "tsMensagens");
    auto* layout = new QVBoxLayout(tsMensagens);
    pnlMsg = Painel(tsMensagens, "pnlMsg");
    auto* msg = new QVBoxLayout(pnlMsg);
    TnMsgPadrao = Navegador(pnlMsg, "TnMsgPadrao", m_form->QryMsgPadrao, m_form->qCliFor);
    msg->addWidget(TnMsgPadrao);
    TKxDataSource* ds = Fonte(this, m_form->QryMsgPadrao);
    grdMensagens = new TKxDbGrid(pnlMsg);
    grdMensagens->setObjectName(QStringLiteral("grdMensagens"));
    grdMensagens->SetDataSource(ds);
    // A single read-only column; the cell text is replaced by the message's description only.
    grdMensagens->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_MSGPADRAO"), QStringLiteral("Descrição"), 400)};
    grdMensagens->ColumnsChanged();
    grdMensagens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Dots are removed from the key before the look-up; an unknown or blank key shows an empty
    // cell.
    grdMensagens->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (field)
            text = ChaveDescricao(m_form->qCliFor->Connection(),
                                  QStringLiteral("SELECT DESCRICAO FROM FATMENSPADRAO WHERE PK_MENSPADRAO = :CHAVE"),
                                  QString(text).remove(QLatin1Char('.')).trimmed().toLongLong());
    };
    msg->addWidget(grdMensagens, 1);
    auto* linha = Painel(pnlMsg, "pnlMsgPadrao");
    linha->setMinimumHeight(kLinha);
    ldbMsgPadrao = Locate(linha, "ldbMsgPadrao", QStringLiteral("Mensagem Padrão "), ds, QStringLiteral("FK_MSGPADRAO"),
                          QStringLiteral("FATMENSPADRAO"), QStringLiteral("PK_MENSPADRAO"), QStringLiteral("DESCRICAO"), 8, 0, 400);
    msg->addWidget(linha);
    layout->addWidget(pnlMsg, 1);
    // A new message row gets the party's key as FK_CLIFOR when the party already has a key above
    // 0.
    TnMsgPadrao->OnAfterManagerRec = [this](int operation, bool) {
        if (operation == kxNavNovo && m_form->ChaveCliFor() > 0)
            m_form->QryMsgPadrao->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsLargeInt(m_form->ChaveCliFor());
    };
}

// Toggles only the commission, complement and message panels. The filters panel and the price and
// seller edit panels are left to their own navigators.
void TFraCliForComercial::HabilitaPaineis(bool habilita)
{
    gpComissao->setEnabled(habilita);
    PanelCompl->setEnabled(habilita);
    pnlMsg->setEnabled(habilita);
}
