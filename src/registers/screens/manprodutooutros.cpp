/*
 * Builds and runs the product form's pages for suppliers, cost centres, equivalent products,
 * vehicle models and the picture. Each list page comes from Detalhe: a navigator and a read-only
 * grid over a detail data set whose master is the product query, plus edit controls that stay
 * closed until the navigator reports a new or edited row. The navigators' before-hooks confirm
 * deletions and check a row before it is saved, refusing by setting trap to false. Their
 * after-hooks stamp new rows with the form's product code and open or close the controls. The
 * picture page copies a chosen file into the image folder, records its path in PATHIMG and shows
 * it, using the two function members the constructor sets first.
 */
#include "manprodutooutros.h"

#include "config.h"
#include "dmprod.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "manproduto.h"
#include "manprodutocampos.h"
#include "manprodutoregras.h"
#include "screenregistry.h"
#include "veiculosmodelos.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace manprodutooutros {

// A page's navigator, grid and data group, the group closed until new or edit.
struct TDetalhe {
    TKxToolNavigator* navegador;
    TKxDbGrid* grade;
    // The page that holds the navigator and grid; callers append their own data group or look-up
    // to its layout.
    QWidget* pagina;
};

// Builds one detail page inside tab: a navigator named nome over dataSet, with mestre as its
// master, and a grid over source showing colunas. The page is appended to tab's layout, so tab
// must already have one. The pieces are returned so the caller can add its controls and hooks.
TDetalhe Detalhe(QWidget* tab, const char* nome, TKxDataSet* dataSet, TKxDataSet* mestre, TKxDataSource* source,
                 const QList<TKxDbGridColumn>& colunas)
{
    auto* pagina = new QWidget(tab);
    auto* layout = new QVBoxLayout(pagina);
    auto* navegador = new TToolNavigator(pagina);
    navegador->setObjectName(QString::fromLatin1(nome));
    navegador->SetKxDataSet(dataSet);
    navegador->SetDataSetDBMestre(mestre);
    auto* grade = new TKxDbGrid(pagina);
    grade->SetDataSource(source);
    grade->Columns() = colunas;
    grade->ColumnsChanged();
    // The grid only browses; every change goes through the page's controls while the navigator is
    // in new or edit.
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(navegador);
    layout->addWidget(grade, 1);
    tab->layout()->addWidget(pagina);
    return {navegador, grade, pagina};
}

// Makes the grid show looked-up text instead of a key, but only in the column whose title is
// titulo; other columns on the same field keep the raw key. The sql runs each time that cell is
// masked, with :K bound to the field's value. The first column of the first row is shown, and the
// cell is blank when there is no row or the key is null. The assignment replaces any OnBeforeMask
// the grid had.
void Descricao(TKxDbGrid* grade, const QString& titulo, const QString& sql)
{
    grade->OnBeforeMask = [titulo, sql](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || column.Title != titulo)
            return;
        if (field->IsNull()) {
            text.clear();
            return;
        }
        const QVector<kxsql::TRow> linhas =
            kxsql::Select(TKxConnection::GetDefault(), sql, {{QStringLiteral("K"), field->Value()}});
        text = linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(0));
    };
}

QString PastaConfigurada()
{
    QString pasta;
    // A failure to read the setting is swallowed and treated the same as no folder set.
    try {
        pasta = GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString();
    } catch (const EKxError&) {
    }
    // Without a configured folder the pictures go to the user's data folder,
    // never to whatever the working folder happens to be.
    if (pasta.trimmed().isEmpty())
        pasta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/');
    // A configured value is returned untrimmed; only a blank or all-space value falls back.
    return pasta;
}

// A double click on a control runs the action.
class TDuploClique final : public QObject {
public:
    // The owner becomes the filter's QObject parent, so the filter is deleted with it.
    TDuploClique(QObject* owner, std::function<void()> acao) : QObject(owner), m_acao(std::move(acao)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // The action runs under KxProtege, the same wrapper the page's buttons use for their
            // actions.
            KxProtege([&] {
                m_acao();
            });
            // Returning true consumes the double click, so the watched widget never sees it; every
            // other event goes on to the base filter.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_acao;
};

}  // namespace manprodutooutros

// EscolheImagem and AbreVisualizador are set before the pages are built. Both are tested for
// emptiness before use, so clearing either one turns its action into a no-op.
TManProdutoOutros::TManProdutoOutros(TManProduto* form)
    : m_form(form)
{
    EscolheImagem = [form] {
        // The dialog is parented on the form; a cancelled dialog returns an empty name, and
        // nothing is loaded.
        return QFileDialog::getOpenFileName(form, QStringLiteral("Carregar Imagem"), QString(),
                                            QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp *.gif)"));
    };
    // The bool from openUrl becomes the result of AbreImagem.
    AbreVisualizador = [](const QString& arquivo) { return QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)); };
    CriaFornecedores();
    CriaCentrosCusto();
    CriaEquivalentesModelos();
    CriaImagem();
}

// The supplier page: one grid column holding the supplier key, shown as the supplier's name.
void TManProdutoOutros::CriaFornecedores()
{
    TDmProd* dm = m_form->Dm();
    const auto d = manprodutooutros::Detalhe(
        m_form->tsFornecedores, "TnFornec", dm->qFatFornecedorProduto, dm->qFatProduto, dm->dsFatFornecedorProduto,
        {TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_CLIFOR"), QStringLiteral("Fornecedor"), 320)});
    TnFornec = d.navegador;
    grdFornecedor = d.grade;
    manprodutooutros::Descricao(grdFornecedor, QStringLiteral("Fornecedor"),
                                QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :K"));
    const TManProdutoCampos c(m_form, d.pagina, dm->dsFatFornecedorProduto, false);
    lcFornecedor = c.Locate("lcFornecedor", QStringLiteral("Fornecedor"), "FK_CLIFOR", QStringLiteral("ALLCLIFOR"),
                            QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"), QStringLiteral("NOME"));
    // Only records flagged as suppliers can be picked.
    lcFornecedor->SetLocateWhere(QStringLiteral("FORNECEDOR = 1"));
    grpFornecedor = TManProdutoCampos::Grupo(
        d.pagina, "grpFornecedor", QString(),
        {lcFornecedor, c.Edit("ldbCodProdFornecedor", QStringLiteral("Cód. do Prod. no Fornecedor"), "CODPRODFORNECEDOR"),
         c.Locate("lcUnidMed", QStringLiteral("UN Conversão"), "FK_UNIDMED", QStringLiteral("FATUNIDADEFISICA"),
                  QStringLiteral("PK_UNIDADEFISICA"), QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO")),
         c.Edit("ldbMascNumSerie", QStringLiteral("Máscara Num. Série"), "MASCNUMSERIE")},
        2);
    // Stays closed until the before-hook sees a new or edit.
    grpFornecedor->setEnabled(false);
    d.pagina->layout()->addWidget(grpFornecedor);
    // Setting trap to false refuses the operation. A delete takes the user's confirmation as its
    // answer, and a save is refused when no supplier is chosen.
    TnFornec->OnBeforeManagerRec = [this, dm](int operacao, bool& trap) {
        if (operacao == kxNavNovo || operacao == kxNavEditar)
            grpFornecedor->setEnabled(true);
        else if (operacao == kxNavDeletar)
            trap = ConfirmaExclusao();
        else if (operacao == kxNavGravar) {
            TKxField* fornecedor = dm->qFatFornecedorProduto->FieldByName(QStringLiteral("FK_CLIFOR"));
            // A zero key counts as blank as well as a null one.
            if (fornecedor->IsNull() || fornecedor->AsInteger() == 0) {
                // The supplier tab is brought forward first, because the save may be started while
                // another tab is showing.
                m_form->MostraAba(m_form->tsFornecedores);
                MensagemCampoEmBranco(QStringLiteral("Fornecedor"));
                TManProduto::Foca(lcFornecedor);
                trap = false;
            }
        }
    };
    // A new row is stamped with the form's product code. An edit leaves the group open, and any
    // other operation closes the group and re-enables the supplier look-up.
    TnFornec->OnAfterManagerRec = [this, dm](int operacao, bool) {
        if (operacao == kxNavNovo) {
            dm->qFatFornecedorProduto->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(m_form->Codigo());
            TManProduto::Foca(lcFornecedor);
        } else if (operacao != kxNavEditar) {
            grpFornecedor->setEnabled(false);
            lcFornecedor->setEnabled(true);
        }
    };
}

// The cost-centre page: per company, a cost centre for the product, with at most one default
// across the product's rows.
void TManProdutoOutros::CriaCentrosCusto()
{
    TDmProd* dm = m_form->Dm();
    const auto d = manprodutooutros::Detalhe(
        m_form->tsCentroCusto, "tnCentroCusto", dm->qCentroCustoProduto, dm->qFatProduto, dm->dsCentroCustoProduto,
        {TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Centro de Custo"), 120),
         TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Descrição "), 260),
         TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_EMPRESAS"), QStringLiteral("Empresa"), 80),
         TKxDbGridColumn::SomenteLeitura(QStringLiteral("PADRAO"), QStringLiteral("Padrão"), 60)});
    tnCentroCusto = d.navegador;
    grdCentroCusto = d.grade;
    // Both cost-centre columns read FK_CENTROCUSTO, and one query serves both. Title "Centro de
    // Custo" shows CODIGO (index 0) and "Descrição " shows DESCRICAO (index 1). The trailing space
    // in that title must match the column list. Empresa and Padrão show their raw values.
    grdCentroCusto->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || field->IsNull() || (column.Title != QLatin1String("Centro de Custo")
                                          && column.Title != QStringLiteral("Descrição ")))
            return;
        const QVector<kxsql::TRow> linhas = kxsql::Select(
            TKxConnection::GetDefault(), QStringLiteral("SELECT CODIGO, DESCRICAO FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = :K"),
            {{QStringLiteral("K"), field->Value()}});
        text = linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(column.Title == QLatin1String("Centro de Custo") ? 0 : 1));
    };
    // The company list is parented on the page and opened once, here.
    auto* empresas = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT PK_EMPRESAS, NOMEEMPRESA AS NOME FROM ALLEMPRESAS ORDER BY PK_EMPRESAS"), d.pagina);
    auto* dsEmpresas = new TKxDataSource(d.pagina);
    dsEmpresas->SetDataSet(empresas);
    empresas->Open();
    lcbEmpresaCC = new TLabelDBLookupCmb(d.pagina);
    lcbEmpresaCC->setObjectName(QStringLiteral("lcbEmpresaCC"));
    lcbEmpresaCC->SetCaption(QStringLiteral("Empresa"));
    // The combo lists NOME but writes PK_EMPRESAS into the row's FK_EMPRESAS.
    lcbEmpresaCC->KeyField = QStringLiteral("PK_EMPRESAS");
    lcbEmpresaCC->ListField = QStringLiteral("NOME");
    lcbEmpresaCC->SetListSource(dsEmpresas);
    lcbEmpresaCC->SetDataSource(dm->dsCentroCustoProduto);
    lcbEmpresaCC->SetDataField(QStringLiteral("FK_EMPRESAS"));
    const TManProdutoCampos c(m_form, d.pagina, dm->dsCentroCustoProduto, false);
    ldbckbPadraoCC = c.Check("ldbckbPadraoCC", QStringLiteral("Centro de Custo Padrão"), "PADRAO");
    lcCentroCusto = c.Locate("lcCentroCusto", QStringLiteral("Centro Custo"), "FK_CENTROCUSTO",
                             QStringLiteral("CONCENTROCUSTO"), QStringLiteral("PK_CENTROCUSTO"), QStringLiteral("CODIGO"),
                             QStringLiteral("DESCRICAO"));
    grpCentroCusto = TManProdutoCampos::Grupo(d.pagina, "grpCentroCusto", QStringLiteral("Dados"),
                                              {lcbEmpresaCC, ldbckbPadraoCC, lcCentroCusto}, 3);
    grpCentroCusto->setEnabled(false);
    d.pagina->layout()->addWidget(grpCentroCusto);

    // Only active cost centres of the chosen company and of the head office
    // (the head office's alone while no company is chosen: a blank company is
    // told when the row is saved, not as the user comes to the cost centre).
    lcCentroCusto->OnEnter = [this, dm](QWidget*) {
        // The filter is rebuilt each time the field is entered, so it follows the row's current
        // company. Example: session company 3 has FK_MATRIZ 1. A blank row company gives
        // "FK_EMPRESAS IN (1,1) AND ATIVO = 1", and row company 5 gives "IN (5,1)". If the session
        // company has no head office, it stands in as the head office itself.
        TKxField* empresa = dm->qCentroCustoProduto->FieldByName(QStringLiteral("FK_EMPRESAS"));
        const QVector<kxsql::TRow> matriz = kxsql::Select(
            TKxConnection::GetDefault(), QStringLiteral("SELECT FK_MATRIZ FROM ALLEMPRESAS WHERE PK_EMPRESAS = :E"),
            {{QStringLiteral("E"), TManProduto::EmpresaSessao()}});
        const qint64 sede = matriz.isEmpty() ? 0 : kxsql::Key(matriz.first().value(0));
        const qint64 matrizOuSessao = sede > 0 ? sede : TManProduto::EmpresaSessao();
        const qint64 escolhida = empresa->IsNull() || empresa->AsInteger() == 0 ? matrizOuSessao : empresa->AsInteger();
        lcCentroCusto->SetLocateWhere(
            QStringLiteral("FK_EMPRESAS IN (%1,%2) AND ATIVO = 1").arg(escolhida).arg(matrizOuSessao));
    };
    // Save checks run in order: company, then cost centre, then the single default. The first
    // failure is told, its tab is shown, its control is focused and the save is refused.
    tnCentroCusto->OnBeforeManagerRec = [this, dm](int operacao, bool& trap) {
        TKxDataSet* linhas = dm->qCentroCustoProduto;
        if (operacao == kxNavNovo || operacao == kxNavEditar)
            grpCentroCusto->setEnabled(true);
        else if (operacao == kxNavDeletar)
            trap = ConfirmaExclusao();
        else if (operacao == kxNavGravar) {
            // Null and zero both count as blank.
            const auto vazio = [linhas](const char* campo) {
                TKxField* f = linhas->FieldByName(QString::fromLatin1(campo));
                return f->IsNull() || f->AsInteger() == 0;
            };
            QWidget* falhou = nullptr;
            if (vazio("FK_EMPRESAS")) {
                MensagemCampoEmBranco(QStringLiteral("Empresa"));
                falhou = lcbEmpresaCC;
            } else if (vazio("FK_CENTROCUSTO")) {
                MensagemCampoEmBranco(QStringLiteral("Centro de Custo"));
                falhou = lcCentroCusto;
            } else if (linhas->FieldByName(QStringLiteral("PADRAO"))->AsString().trimmed() == QLatin1String("1")
                       && ExisteCentroCustoPadrao()) {
                // The check box may have been ticked before another default was posted.
                Mensagem(QStringLiteral("Já existe um centro de custo padrão para este produto."), 0);
                falhou = ldbckbPadraoCC;
            }
            if (falhou) {
                m_form->MostraAba(m_form->tsCentroCusto);
                TManProduto::Foca(falhou);
                trap = false;
                return;
            }
            // The product code is written again just before saving, whatever it was when the row
            // was inserted.
            linhas->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(m_form->Codigo());
        }
    };
    // A new row gets the product code and focus on the company. An edit locks the company, so an
    // existing row can't move to another one. The grid is disabled while the row is open, so the
    // current row can't change under the controls.
    tnCentroCusto->OnAfterManagerRec = [this, dm](int operacao, bool) {
        TKxDataSet* linhas = dm->qCentroCustoProduto;
        if (operacao == kxNavNovo || operacao == kxNavEditar) {
            if (operacao == kxNavNovo) {
                linhas->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(m_form->Codigo());
                TManProduto::Foca(lcbEmpresaCC);
            } else {
                lcbEmpresaCC->setEnabled(false);
                TManProduto::Foca(lcCentroCusto);
            }
            grdCentroCusto->setEnabled(false);
            // For a new row, or an edit of a non-default row, the default box opens only if no
            // other row is default. When the default row itself is edited, the box is left as it
            // was, so it can be unticked.
            const bool padrao = linhas->FieldByName(QStringLiteral("PADRAO"))->AsString().trimmed() == QLatin1String("1");
            if (operacao == kxNavNovo || !padrao)
                ldbckbPadraoCC->setEnabled(!ExisteCentroCustoPadrao());
        } else {
            // Any other operation reopens the company combo, default box and grid, and closes the
            // group.
            lcbEmpresaCC->setEnabled(true);
            ldbckbPadraoCC->setEnabled(true);
            grdCentroCusto->setEnabled(true);
            grpCentroCusto->setEnabled(false);
        }
    };
}

// Scans the stored PADRAO values of every row except the one being inserted or edited. RecNo is
// 1-based, so editing the 2nd of 3 rows skips index 1 and checks 0 and 2. In browse state every
// row is checked. The unsaved tick of the open row is never read, and an inactive set gives false.
bool TManProdutoOutros::ExisteCentroCustoPadrao() const
{
    TKxDataSet* linhas = m_form->Dm()->qCentroCustoProduto;
    if (!linhas->Active())
        return false;
    const int atual = (linhas->State() == dsInsert || linhas->State() == dsEdit) ? linhas->RecNo() - 1 : -1;
    const int coluna = linhas->FieldByName(QStringLiteral("PADRAO"))->Index();
    for (int i = 0; i < linhas->RecordCount(); ++i)
        if (i != atual && linhas->ValueAt(i, coluna).toString().trimmed() == QLatin1String("1"))
            return true;
    return false;
}

// Builds two simple pages, equivalents and models, each with only a look-up and no data group.
// Both share the after-hook set in the loop below.
void TManProdutoOutros::CriaEquivalentesModelos()
{
    TDmProd* dm = m_form->Dm();
    const auto e = manprodutooutros::Detalhe(
        m_form->tsEquivalentes, "tnProdEquivalente", dm->qProdEquivalente, dm->qFatProduto, dm->DsProdEquivalente,
        {TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_PRODUTOEQUIVALENTE"), QStringLiteral("Código"), 120),
         TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_PRODUTOEQUIVALENTE"), QStringLiteral("Descrição"), 320)});
    tnProdEquivalente = e.navegador;
    // Only the "Descrição" column is replaced; "Código" on the same field shows the raw key.
    manprodutooutros::Descricao(e.grade, QStringLiteral("Descrição"),
                                QStringLiteral("SELECT DESCRICAO FROM FATPRODUTO WHERE PK_PRODUTO = :K"));
    const TManProdutoCampos ce(m_form, e.pagina, dm->DsProdEquivalente, false);
    lcEquivalente = ce.Locate("lcEquivalente", QStringLiteral("Produto"), "FK_PRODUTOEQUIVALENTE",
                              QStringLiteral("VIEW_FATPRODUTO"), QStringLiteral("PK_PRODUTO"), QStringLiteral("DESCRICAO"),
                              QStringLiteral("DESCRICAO"));
    // Only active products can be chosen as equivalents.
    lcEquivalente->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    lcEquivalente->setEnabled(false);
    e.pagina->layout()->addWidget(lcEquivalente);

    const auto m = manprodutooutros::Detalhe(
        m_form->tsModelos, "tnModelo", dm->qModelos, dm->qFatProduto, dm->DsModelos,
        {TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_VEICULOSMODELOS"), QStringLiteral("Modelo"), 260)});
    tnModelo = m.navegador;
    manprodutooutros::Descricao(m.grade, QStringLiteral("Modelo"),
                                QStringLiteral("SELECT MODELO FROM VEICULOSMODELOS WHERE PK_VEICULOSMODELOS = :K"));
    const TManProdutoCampos cm(m_form, m.pagina, dm->DsModelos, false);
    lcModelo = cm.Locate("lcModelo", QStringLiteral("Modelo"), "FK_VEICULOSMODELOS", QStringLiteral("VEICULOSMODELOS"),
                         QStringLiteral("PK_VEICULOSMODELOS"), QStringLiteral("MODELO"), QStringLiteral("MODELO"));
    lcModelo->setEnabled(false);
    imgModelo = new QLabel(m.pagina);
    imgModelo->setObjectName(QStringLiteral("imgModelo"));
    auto* marcas = new QPushButton(QStringLiteral("Cadastrar Marcas"), m.pagina);
    auto* modelos = new QPushButton(QStringLiteral("Cadastrar Modelos"), m.pagina);
    // Each button is shown only when its screen is in the registry.
    marcas->setVisible(TScreenRegistry::IsRegistered(QStringLiteral("TfrmVeiculosMarca")));
    modelos->setVisible(TScreenRegistry::IsRegistered(QStringLiteral("TfrmVeiculosModelos")));
    for (QWidget* w : {static_cast<QWidget*>(lcModelo), static_cast<QWidget*>(marcas), static_cast<QWidget*>(modelos),
                       static_cast<QWidget*>(imgModelo)})
        m.pagina->layout()->addWidget(w);
    // Opens the named sub-registry through the form, with errors handled by KxProtege.
    const auto abre = [this](const char* classe) {
        KxProtege([&] {
            m_form->AbreSubRegistro(classe, false);
        });
    };
    QObject::connect(marcas, &QPushButton::clicked, m_form, [abre] { abre("TfrmVeiculosMarca"); });
    QObject::connect(modelos, &QPushButton::clicked, m_form, [abre] { abre("TfrmVeiculosModelos"); });
    // Clicking any cell of the model grid shows the current model's picture.
    m.grade->OnCellClick = [this](const TKxDbGridColumn&) { MostraImagemModelo(); };

    // Pairs each navigator with its look-up and data set, so one after-hook body serves both
    // pages.
    struct TSimples {
        TKxToolNavigator* navegador;
        TKxLocateCode* campo;
        TKxDataSet* dataSet;
    };
    for (const TSimples& s : {TSimples{tnProdEquivalente, lcEquivalente, dm->qProdEquivalente},
                              TSimples{tnModelo, lcModelo, dm->qModelos}}) {
        // s is captured by value, so the hook doesn't depend on the loop's lifetime. These
        // navigators get no before-hook, so their saves are not checked here. The look-up is open
        // only during new or edit.
        s.navegador->OnAfterManagerRec = [this, s](int operacao, bool) {
            if (operacao == kxNavNovo)
                s.dataSet->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(m_form->Codigo());
            const bool editando = operacao == kxNavNovo || operacao == kxNavEditar;
            s.campo->setEnabled(editando);
            if (editando)
                TManProduto::Foca(s.campo);
        };
    }
}

void TManProdutoOutros::CriaImagem()
{
    imgView = new QLabel(m_form->tsImagem);
    imgView->setObjectName(QStringLiteral("imgView"));
    imgView->setAlignment(Qt::AlignCenter);
    // The filter is owned by imgView. A double click calls AbreImagem and ignores its result.
    imgView->installEventFilter(new manprodutooutros::TDuploClique(imgView, [this] { AbreImagem(); }));
    btnCarregarImagem = new QPushButton(QStringLiteral("Carregar Imagem"), m_form->tsImagem);
    btnCarregarImagem->setObjectName(QStringLiteral("btnCarregarImagem"));
    btnExportarImagem = new QPushButton(QStringLiteral("Exportar Imagem"), m_form->tsImagem);
    btnExportarImagem->setObjectName(QStringLiteral("btnExportarImagem"));
    auto* layout = m_form->tsImagem->layout();
    layout->addWidget(imgView);
    layout->addWidget(new QLabel(QStringLiteral("Duplo clique para abrir no visualizador de imagens padrão.")));
    layout->addWidget(btnCarregarImagem);
    layout->addWidget(btnExportarImagem);
    QObject::connect(btnCarregarImagem, &QPushButton::clicked, m_form, [this] {
        KxProtege([&] {
            const QString arquivo = EscolheImagem ? EscolheImagem() : QString();
            if (!arquivo.isEmpty())
                CarregaImagem(arquivo);
        });
    });
    // Copies the stored picture to a place the user chooses, suggesting the source's file name.
    // Nothing happens when PATHIMG doesn't pass EhImagem or the dialog is cancelled.
    QObject::connect(btnExportarImagem, &QPushButton::clicked, m_form, [this] {
        try {
            const QString origem = m_form->Produto()->FieldByName(QStringLiteral("PATHIMG"))->AsString();
            if (!TManProdutoRegras::EhImagem(origem))
                return;
            const QString destino = QFileDialog::getSaveFileName(m_form, QStringLiteral("Exportar Imagem"),
                                                                 QFileInfo(origem).fileName());
            if (destino.isEmpty())
                return;
            // QFile::copy won't overwrite, so an existing destination is removed first.
            QFile::remove(destino);
            if (!QFile::copy(origem, destino))
                throw EKxError(QStringLiteral("-Não foi possível gravar ") + destino);
        } catch (...) {
            // Failures are shown here rather than propagated out of the slot.
            KxShowError(std::current_exception());
        }
    });
}

// Opens or closes the supplier and cost-centre groups together; the equivalent and model look-ups
// are untouched.
void TManProdutoOutros::HabilitaGrupos(bool value)
{
    grpFornecedor->setEnabled(value);
    grpCentroCusto->setEnabled(value);
}

void TManProdutoOutros::HabilitaImagem(bool value)
{
    btnCarregarImagem->setEnabled(value);
    btnExportarImagem->setEnabled(value);
}

// While the product is being edited, moves the current cost-centre row into edit and straight back
// out, leaving its data as it was. An inactive or empty set, or one already inserting or editing,
// is left alone. The calls go to the data set, not the navigator, so the page's hooks don't run.
void TManProdutoOutros::AtivouCentroCusto()
{
    TKxDataSet* linhas = m_form->Dm()->qCentroCustoProduto;
    if (linhas->Active() && !linhas->IsEmpty() && linhas->State() == dsBrowse && m_form->ProdutoEditando()) {
        linhas->Edit();
        linhas->Cancel();
    }
}

void TManProdutoOutros::MostraImagem()
{
    // Cleared first, so a product without a picture never shows the previous product's one.
    imgView->clear();
    TKxDataSet* produto = m_form->Produto();
    if (!produto->Active() || produto->IsEmpty())
        return;
    const QString caminho = produto->FieldByName(QStringLiteral("PATHIMG"))->AsString();
    if (TManProdutoRegras::EhImagem(caminho))
        imgView->setPixmap(QPixmap(caminho));
}

// Finds the model's brand, then the picture file that TVeiculosModelos derives from brand and
// model, and shows it only if that file exists. A null model key or an unknown model shows
// nothing.
void TManProdutoOutros::MostraImagemModelo()
{
    TKxDataSet* modelos = m_form->Dm()->qModelos;
    if (!modelos->Active() || modelos->IsEmpty() || modelos->FieldByName(QStringLiteral("FK_VEICULOSMODELOS"))->IsNull())
        return;
    const int modelo = modelos->FieldByName(QStringLiteral("FK_VEICULOSMODELOS"))->AsInteger();
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        TKxConnection::GetDefault(), QStringLiteral("SELECT FK_MARCA FROM VEICULOSMODELOS WHERE PK_VEICULOSMODELOS = :K"),
        {{QStringLiteral("K"), modelo}});
    if (linhas.isEmpty())
        return;
    const QString arquivo = TVeiculosModelos::ArquivoImagem(kxsql::Key(linhas.first().value(0)), modelo);
    if (QFileInfo::exists(arquivo))
        imgModelo->setPixmap(QPixmap(arquivo));
}

// Throws when the file isn't an image or the folder, copy or rename fails; the load button's
// KxProtege reports it. The destination name comes from the configured image folder, the product
// code and the source file.
void TManProdutoOutros::CarregaImagem(const QString& arquivo)
{
    if (!TManProdutoRegras::EhImagem(arquivo))
        throw EKxError(QStringLiteral("-O arquivo escolhido não é uma imagem."));
    const QString pasta = TManProdutoRegras::PastaImagens(manprodutooutros::PastaConfigurada());
    const QString destino = TManProdutoRegras::ArquivoImagem(pasta, m_form->Codigo(), arquivo);
    if (!QDir().mkpath(QFileInfo(destino).absolutePath()))
        throw EKxError(QStringLiteral("-Não foi possível criar a pasta ") + pasta);
    // Written under a temporary name first, so a failed copy never leaves half a picture.
    const QString temporario = destino + QStringLiteral(".tmp");
    QFile::remove(temporario);
    if (!QFile::copy(arquivo, temporario))
        throw EKxError(QStringLiteral("-Não foi possível copiar a imagem para ") + destino);
    // QFile::rename won't replace an existing file, so the old picture is removed just before the
    // rename.
    QFile::remove(destino);
    if (!QFile::rename(temporario, destino))
        throw EKxError(QStringLiteral("-Não foi possível copiar a imagem para ") + destino);
    // PATHIMG changes only after the new file is in place, so any failure above leaves the field
    // as it was.
    m_form->Produto()->FieldByName(QStringLiteral("PATHIMG"))->SetAsString(destino);
    MostraImagem();
}

// Gives false with no product row, a path that fails EhImagem or no viewer set; otherwise it gives
// the viewer's own result.
bool TManProdutoOutros::AbreImagem()
{
    TKxDataSet* produto = m_form->Produto();
    if (!produto->Active() || produto->IsEmpty())
        return false;
    const QString caminho = produto->FieldByName(QStringLiteral("PATHIMG"))->AsString();
    if (!TManProdutoRegras::EhImagem(caminho))
        return false;
    return AbreVisualizador && AbreVisualizador(caminho);
}
