/*
 * Runs the product's stock-places tab: a navigator and a read-only grid over qFatProdLocalEst, a
 * detail of qFatProduto, with a data group under them for the current row. The navigator's before
 * and after hooks drive the row cycle. Before each operation they validate, check for duplicates
 * and stock movements, and track the rows saved during this editing in m_gravadas. After it, they
 * fill defaults and open or close controls for the new state. The company combo reads its own
 * company query, and the place look-up is limited to the row's company just before each search.
 */
#include "manprodutolocais.h"

#include "dmprod.h"
#include "estoque.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "manproduto.h"
#include "manprodutocampos.h"
#include "manprodutoregras.h"
#include "kxsql.h"

#include <QVBoxLayout>

namespace manprodutolocais {

// Reads a field as an int, taking a missing field or a null value as 0. Callers treat 0 as "not
// chosen".
int Inteiro(TKxField* field)
{
    return field && !field->IsNull() ? field->AsInteger() : 0;
}

}  // namespace manprodutolocais

TManProdutoLocais::TManProdutoLocais(TManProduto* form)
    : m_form(form)
{
    TDmProd* dm = form->Dm();
    auto* pagina = new QWidget(form->tsLocalEst);
    pagina->setObjectName(QStringLiteral("pnlLocalEst"));
    auto* layout = new QVBoxLayout(pagina);
    tnLocalEst = new TToolNavigator(pagina);
    tnLocalEst->setObjectName(QStringLiteral("tnLocalEst"));
    tnLocalEst->SetKxDataSet(dm->qFatProdLocalEst);
    // The navigator works on the place rows of the current qFatProduto row.
    tnLocalEst->SetDataSetDBMestre(dm->qFatProduto);
    grdLocalEst = new TKxDbGrid(pagina);
    grdLocalEst->setObjectName(QStringLiteral("grdLocalEst"));
    grdLocalEst->SetDataSource(dm->dsFatProdLocalEst);
    // Every column is read-only and edit triggers are off, so rows change only through the data
    // group below.
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdLocalEst->Columns() = {coluna(QStringLiteral("FK_LOCALESTOQUE"), QStringLiteral("Local de Estoque"), 240),
                              coluna(QStringLiteral("ENDERECOFISICO"), QStringLiteral("Endereço Físico"), 160),
                              coluna(QStringLiteral("ESTOQUEDEFAULT"), QStringLiteral("Padrão"), 60),
                              coluna(QStringLiteral("FK_EMPRESA"), QStringLiteral("Empresa"), 200)};
    grdLocalEst->ColumnsChanged();
    grdLocalEst->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid stores keys. For the place and company columns, the text shown is replaced by the
    // description, which costs one query per cell drawn. Other columns, and null keys, keep their
    // own text.
    grdLocalEst->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || field->IsNull())
            return;
        const char* sql = column.Title == QLatin1String("Local de Estoque")
                              ? "SELECT DESCRICAO FROM FATLOCALESTOQUE WHERE PK_LOCALESTOQUE = :K"
                          : column.Title == QLatin1String("Empresa")
                              ? "SELECT NOMEEMPRESA FROM ALLEMPRESAS WHERE PK_EMPRESAS = :K"
                              : nullptr;
        if (!sql)
            return;
        const QVector<kxsql::TRow> linhas =
            kxsql::Select(TKxConnection::GetDefault(), QString::fromLatin1(sql), {{QStringLiteral("K"), field->Value()}});
        text = linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(0));
    };
    // Serving a look-up of another screen, a double click hands the place back.
    grdLocalEst->OnDblClick = [form, dm](TKxDbGrid*) {
        // Acts only in capture mode, and only when there is a row to return.
        if (!form->ModoCaptura() || !dm->qFatProdLocalEst->Active() || dm->qFatProdLocalEst->IsEmpty())
            return;
        TKxLocateCode::SetValorRetorno(dm->qFatProdLocalEst->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->Value());
        form->close();
    };

    // Company list for lcbEmpresa, owned by the page. It is opened at the end of the constructor,
    // after everything is built.
    auto* empresas = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT PK_EMPRESAS, NOMEEMPRESA AS NOME FROM ALLEMPRESAS ORDER BY PK_EMPRESAS"), pagina);
    auto* dsEmpresas = new TKxDataSource(pagina);
    dsEmpresas->SetDataSet(empresas);
    // This builder binds its controls to dsFatProdLocalEst, the place row under the grid, not to
    // the product.
    const TManProdutoCampos c(form, pagina, dm->dsFatProdLocalEst, false);
    lcbEmpresa = new TLabelDBLookupCmb(pagina);
    lcbEmpresa->setObjectName(QStringLiteral("lcbEmpresa"));
    lcbEmpresa->SetCaption(QStringLiteral("Empresa"));
    lcbEmpresa->KeyField = QStringLiteral("PK_EMPRESAS");
    lcbEmpresa->ListField = QStringLiteral("NOME");
    lcbEmpresa->SetListSource(dsEmpresas);
    lcbEmpresa->SetDataSource(dm->dsFatProdLocalEst);
    lcbEmpresa->SetDataField(QStringLiteral("FK_EMPRESA"));
    lcLocalEstoque = c.Locate("lcLocalEstoque", QStringLiteral("Local de Estoque"), "FK_LOCALESTOQUE",
                              QStringLiteral("FATLOCALESTOQUE"), QStringLiteral("PK_LOCALESTOQUE"),
                              QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"));
    ldbEndereco = c.Edit("ldbEnderecoFisico", QStringLiteral("Endereço Físico"), "ENDERECOFISICO");
    ldbckbPadrao = c.Check("ldbckbEstoquePadrao", QStringLiteral("Estoque Padrão"), "ESTOQUEDEFAULT");
    ldbckbAtivo = c.Check("ldbckbAtivoLocal", QStringLiteral("Ativo"), "ATIVO");
    grpDados = TManProdutoCampos::Grupo(pagina, "grpDadosLocal", QStringLiteral(" Dados "),
                                        {lcbEmpresa, lcLocalEstoque, ldbEndereco, ldbckbPadrao, ldbckbAtivo,
                                         c.Edit("ldbEstoqueMaxLocal", QStringLiteral("Estoque Máximo"), "ESTOQUEMAX"),
                                         c.Edit("ldbEstoqueMinLocal", QStringLiteral("Estoque Mínimo"), "ESTOQUEMIN")},
                                        3);
    // Starts disabled. BeforeManagerRec enables it for a new or edited row, and AfterManagerRec
    // disables it again.
    grpDados->setEnabled(false);
    layout->addWidget(tnLocalEst);
    layout->addWidget(grdLocalEst, 1);
    layout->addWidget(grpDados);
    form->tsLocalEst->layout()->addWidget(pagina);
    empresas->Open();

    // The places offered are the chosen company's; a blank company is told
    // when the row is saved, not as the user comes to the place.
    lcLocalEstoque->BeforeSearch = [this](QObject*) {
        // Example: company 3 limits the places to FK_EMPRESAS = 3. Company 0 leaves the condition
        // as it was, and LimpaFiltro clears it after each navigator operation.
        const int empresa =
            manprodutolocais::Inteiro(m_form->Dm()->qFatProdLocalEst->FieldByName(QStringLiteral("FK_EMPRESA")));
        if (empresa > 0)
            lcLocalEstoque->SetLocateWhere(QStringLiteral("FK_EMPRESAS = %1").arg(empresa));
    };
    // Only the default rule runs here; company and place are checked on saving. On failure,
    // ValidaLinha has already shown the message and focused the checkbox, and the handler then
    // throws EKxAbort.
    ldbckbPadrao->OnExit = [this](QWidget*) {
        TKxDataSet* linhas = m_form->Dm()->qFatProdLocalEst;
        if ((linhas->State() == dsInsert || linhas->State() == dsEdit) && !ValidaLinha(true))
            throw EKxAbort();
    };
    tnLocalEst->OnBeforeManagerRec = [this](int operacao, bool& trap) { BeforeManagerRec(operacao, trap); };
    tnLocalEst->OnAfterManagerRec = [this](int operacao, bool erroTrans) { AfterManagerRec(operacao, erroTrans); };
}

void TManProdutoLocais::HabilitaDados(bool value) { grpDados->setEnabled(value); }

void TManProdutoLocais::HabilitaGrade(bool value)
{
    grdLocalEst->setEnabled(value);
    ldbckbPadrao->setEnabled(true);
}

void TManProdutoLocais::LimpaFiltro() { lcLocalEstoque->SetLocateWhere(QString()); }

// Counts the stored rows marked default for this product in the session's company, and records in
// m_existePadrao whether any exist. Rows not yet saved are not counted.
void TManProdutoLocais::ContaPadroes()
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT COUNT(1) FROM FATPRODLOCALEST WHERE ESTOQUEDEFAULT = '1' AND FK_PRODUTO = :P "
                       "AND FK_EMPRESA = :E"),
        {{QStringLiteral("P"), m_form->Codigo()}, {QStringLiteral("E"), TManProduto::EmpresaSessao()}});
    m_existePadrao = !linhas.isEmpty() && kxsql::Key(linhas.first().value(0)) > 0;
}

// Clears both the default flag and the keys saved during this editing.
void TManProdutoLocais::ZeraPadroes()
{
    m_existePadrao = false;
    m_gravadas.clear();
}

// Writes place, product code and company one after another with no separator. For example, place
// 12, product "345" and company 6 give "123456".
QString TManProdutoLocais::ChaveLinha() const
{
    TKxDataSet* linhas = m_form->Dm()->qFatProdLocalEst;
    return QString::number(manprodutolocais::Inteiro(linhas->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))))
           + m_form->Codigo()
           + QString::number(manprodutolocais::Inteiro(linhas->FieldByName(QStringLiteral("FK_EMPRESA"))));
}

// Checks company, then place, then the default rule, and reports only the first failure, switching
// to the tab and focusing that control. With somentePadrao, only the default rule runs.
bool TManProdutoLocais::ValidaLinha(bool somentePadrao)
{
    TKxDataSet* linhas = m_form->Dm()->qFatProdLocalEst;
    const int empresa = manprodutolocais::Inteiro(linhas->FieldByName(QStringLiteral("FK_EMPRESA")));
    QWidget* falhou = nullptr;
    if (!somentePadrao && empresa == 0) {
        MensagemCampoEmBranco(QStringLiteral("Empresa"));
        falhou = lcbEmpresa;
    } else if (!somentePadrao && manprodutolocais::Inteiro(linhas->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))) == 0) {
        MensagemCampoEmBranco(QStringLiteral("Local de Estoque"));
        falhou = lcLocalEstoque;
    } else if (linhas->FieldByName(QStringLiteral("ESTOQUEDEFAULT"))->AsString().trimmed() == QLatin1String("1")) {
        // The other rows of the row's company, stored or not, the row itself left out.
        QVector<TLinhaLocalEstoque> outras;
        // RecNo is 1-based and ValueAt is 0-based, so the current row's index is RecNo() - 1; that
        // row is skipped.
        const int atual = linhas->RecNo() - 1;
        const int colEmpresa = linhas->FieldByName(QStringLiteral("FK_EMPRESA"))->Index();
        const int colPadrao = linhas->FieldByName(QStringLiteral("ESTOQUEDEFAULT"))->Index();
        // Collects the company and default flag of every other row in the navigator, saved or not.
        // They go to ContaLocaisPadrao with this row's company, and a count above zero refuses the
        // row.
        for (int i = 0; i < linhas->RecordCount(); ++i)
            if (i != atual)
                outras.push_back({linhas->ValueAt(i, colEmpresa).toInt(),
                                  linhas->ValueAt(i, colPadrao).toString().trimmed() == QLatin1String("1")});
        if (TManProdutoRegras::ContaLocaisPadrao(outras, empresa) > 0) {
            Mensagem(QStringLiteral("Já existe um estoque padrão"), 0);
            falhou = ldbckbPadrao;
        }
    }
    if (!falhou)
        return true;
    m_form->MostraAba(m_form->tsLocalEst);
    TManProduto::Foca(falhou);
    return false;
}

bool TManProdutoLocais::Duplicado()
{
    TKxDataSet* linhas = m_form->Dm()->qFatProdLocalEst;
    const int local = manprodutolocais::Inteiro(linhas->FieldByName(QStringLiteral("FK_LOCALESTOQUE")));
    // During an edit, a row that keeps the place it had when editing began is not treated as a
    // repeat, and no check runs.
    if (local == m_localLembrado)
        return false;
    const int empresa = manprodutolocais::Inteiro(linhas->FieldByName(QStringLiteral("FK_EMPRESA")));
    // Stored rows and the rows of this editing, in the cache.
    const QVector<kxsql::TRow> gravadas = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT COUNT(1) FROM FATPRODLOCALEST WHERE FK_LOCALESTOQUE = :L AND FK_PRODUTO = :P "
                       "AND FK_EMPRESA = :E"),
        {{QStringLiteral("L"), local}, {QStringLiteral("P"), m_form->Codigo()}, {QStringLiteral("E"), empresa}});
    // The row is a repeat if the database already holds this place, product and company, or if a
    // row with the same key was saved during this editing.
    bool repetido = (!gravadas.isEmpty() && kxsql::Key(gravadas.first().value(0)) > 0) || m_gravadas.contains(ChaveLinha());
    const int atual = linhas->RecNo() - 1;
    const int colLocal = linhas->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->Index();
    const int colEmpresa = linhas->FieldByName(QStringLiteral("FK_EMPRESA"))->Index();
    // Then the other rows on screen are scanned, stopping at the first one with the same place and
    // company.
    for (int i = 0; i < linhas->RecordCount() && !repetido; ++i)
        repetido = i != atual && linhas->ValueAt(i, colLocal).toInt() == local
                   && linhas->ValueAt(i, colEmpresa).toInt() == empresa;
    if (repetido) {
        m_form->MostraAba(m_form->tsLocalEst);
        Mensagem(QStringLiteral("Local de Estoque já cadastrado."), 0);
    }
    return repetido;
}

// Runs before each navigator operation. For delete and save, trap ends true only when the
// operation passed its checks.
void TManProdutoLocais::BeforeManagerRec(int operacao, bool& trap)
{
    TKxDataSet* linhas = m_form->Dm()->qFatProdLocalEst;
    switch (operacao) {
    case kxNavNovo:
        grpDados->setEnabled(true);
        // A new row remembers no place; an edit remembers the current place, which Duplicado then
        // accepts unchanged.
        m_localLembrado = 0;
        break;
    case kxNavEditar:
        grpDados->setEnabled(true);
        m_localLembrado = manprodutolocais::Inteiro(linhas->FieldByName(QStringLiteral("FK_LOCALESTOQUE")));
        break;
    case kxNavDeletar: {
        const QString chave = ChaveLinha();
        // The key leaves m_gravadas before the movement check, so it is removed even when the
        // deletion is then refused.
        m_gravadas.remove(chave);
        // A place that has stock movement for this product cannot be deleted; otherwise the user
        // is asked to confirm.
        if (TEstoque::ExisteMovimento(manprodutolocais::Inteiro(linhas->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))),
                                      m_form->Codigo())) {
            Mensagem(QStringLiteral("Não é possível excluir um item que teve movimentação !"), 0);
            trap = false;
        } else
            trap = ConfirmaExclusao();
        break;
    }
    case kxNavGravar:
        // The && stops early, so Duplicado runs only for a row that passed ValidaLinha. The key is
        // recorded only when both checks pass.
        trap = ValidaLinha() && !Duplicado();
        if (trap)
            m_gravadas.insert(ChaveLinha());
        break;
    default:
        break;
    }
}

// Runs after each navigator operation. The search limit is cleared first, then each case sets the
// row's defaults and which controls are open.
void TManProdutoLocais::AfterManagerRec(int operacao, bool)
{
    TKxDataSet* linhas = m_form->Dm()->qFatProdLocalEst;
    LimpaFiltro();
    const bool servico = m_form->Servico();
    switch (operacao) {
    case kxNavNovo:
        // A new row gets the product code and is marked active. For a service it is also marked
        // default, and the default checkbox is locked.
        linhas->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(m_form->Codigo());
        linhas->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("1"));
        if (servico)
            linhas->FieldByName(QStringLiteral("ESTOQUEDEFAULT"))->SetAsString(QStringLiteral("1"));
        ldbckbPadrao->setEnabled(!servico);
        grdLocalEst->setEnabled(false);
        TManProduto::Foca(lcbEmpresa);
        break;
    case kxNavEditar:
        // Place and company stay locked while editing; only the row's other data can change.
        lcLocalEstoque->setEnabled(false);
        lcbEmpresa->setEnabled(false);
        ldbckbPadrao->setEnabled(!servico);
        grdLocalEst->setEnabled(false);
        TManProduto::Foca(ldbEndereco);
        break;
    case kxNavDeletar:
        // The deletion reaches the database with the product's save.
        lcLocalEstoque->setEnabled(true);
        lcbEmpresa->setEnabled(true);
        grpDados->setEnabled(false);
        break;
    default:
        // Any other operation, including save, returns to browsing: grid, keys and default
        // checkbox are opened and the data group is closed.
        lcLocalEstoque->setEnabled(true);
        lcbEmpresa->setEnabled(true);
        grpDados->setEnabled(false);
        grdLocalEst->setEnabled(true);
        ldbckbPadrao->setEnabled(true);
        break;
    }
}
