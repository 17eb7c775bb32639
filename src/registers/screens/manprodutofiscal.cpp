/*
 * Builds and drives the product screen's fiscal fields. The fiscal tab gets a group with origin,
 * classification, formula automation, ISS and PDV data, plus a service-code group; the "Outras"
 * tab gets a SPED group with two lists filled from SQL. Every data-bound control is made through
 * TManProdutoCampos over dsFatProduto. The read-only description boxes beside the classification
 * and the service code are filled by AtualizaDescricoes, one query each, when the user leaves
 * those look-ups. The classification button opens a TSelPadrao over FATCLASFISCAL that writes into
 * qClassProduto, and FiltraClassificacoes narrows that list from a search bar added to the dialog.
 */
#include "manprodutofiscal.h"

#include "dm.h"
#include "dmprod.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "manproduto.h"
#include "manprodutocampos.h"
#include "produtodao.h"
#include "screenregistry.h"
#include "selpadrao.h"
#include "kxsql.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace manprodutofiscal {

// Base query of the classification selection. FiltraClassificacoes appends a WHERE clause to this
// text, so it has to stay a plain SELECT with no WHERE or ORDER BY of its own.
const QString kSqlClassificacoes = QStringLiteral("SELECT * FROM FATCLASFISCAL");
// Columns shown by the selection, kept in the same order as kTitulos. The title picked in the
// search bar is found in kTitulos, and its position picks the column here, so both lists must keep
// the same order and length.
const QStringList kColunas{QStringLiteral("CLASSIFICACAO"), QStringLiteral("CODIGOREDUZIDO"), QStringLiteral("DESCRICAO"),
                           QStringLiteral("IPIENTRADA"), QStringLiteral("IPISAIDA")};
const QStringList kTitulos{QStringLiteral("Classificacao"), QStringLiteral("CodigoReduzido"), QStringLiteral("Descricao"),
                           QStringLiteral("IPIEntrada"), QStringLiteral("IPISaida")};

// The lists of the fiscal books: code stored, description shown, in the rows' order.
void PreencheLista(TLabelDBComboBox* combo, const QString& sql)
{
    // itens holds the texts shown and chaves the stored codes. The combo pairs them by position,
    // so the third row of the query gives both the third item and the third key.
    QStringList itens, chaves;
    try {
        // Column 0 is taken as the key, trimmed, and column 1 as the text. Each SQL passed in must
        // therefore list the code before the description.
        for (const kxsql::TRow& linha : kxsql::Select(TKxConnection::GetDefault(), sql)) {
            chaves << kxsql::Text(linha.value(0)).trimmed();
            itens << kxsql::Text(linha.value(1));
        }
    } catch (const EKxError&) {
        // A database without the fiscal books' tables shows empty lists.
    }
    // Both lists are set even when the query failed, so a database without these tables gives
    // matching empty lists.
    combo->SetItems(itens);
    combo->SetItemsKey(chaves);
}

// Runs sql with chave bound to :K and returns the first column of the first row. It returns an
// empty string when no row matches, and it does not catch query errors.
QString Descricao(const QString& sql, const QVariant& chave)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(TKxConnection::GetDefault(), sql, {{QStringLiteral("K"), chave}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(0));
}

}  // namespace manprodutofiscal

TManProdutoFiscal::TManProdutoFiscal(TManProduto* form)
    : m_form(form)
{
    using namespace manprodutofiscal;
    TDmProd* dm = form->Dm();
    // Each control built through c is bound to dsFatProduto, so it edits the current product row
    // directly.
    const TManProdutoCampos c(form, form->tsFiscais, dm->dsFatProduto);
    // Texts and keys pair by position. Choosing the fourth text stores "3" in CST1DIGITO, and a
    // stored "8" shows the last text.
    ldbcbOrigem = c.Combo(
        "ldbcbOrigem", QStringLiteral("Origem Mercadoria"), "CST1DIGITO",
        {QStringLiteral("0 - Nacional"), QStringLiteral("1 - Estrangeira - Importação direta"),
         QStringLiteral("2 - Estrangeira - Adquirida no mercado interno"),
         QStringLiteral("3 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40%"),
         QStringLiteral("4 - Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos"),
         QStringLiteral("5 - Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40%"),
         QStringLiteral("6 - Estrangeira - Importação direta, sem similar nacional"),
         QStringLiteral("7 - Estrangeira - Adquirida no mercado interno, sem similar nacional"),
         QStringLiteral("8 - Nacional, Mercadoria ou Bem com conteudo de importaçao superior a 70%")},
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
         QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    // Looks up FATCLASFISCAL by PK_CLASFISCAL and stores the key in FK_CLASFISCAL. The description
    // is shown separately, in edtDescClasFiscal.
    lcClasFiscal = c.Locate("lcClasFiscal", QStringLiteral("Classificação Fiscal"), "FK_CLASFISCAL",
                            QStringLiteral("FATCLASFISCAL"), QStringLiteral("PK_CLASFISCAL"),
                            QStringLiteral("CLASSIFICACAO"), QStringLiteral("CLASSIFICACAO"));
    // Display only: the box is disabled and is never bound to a field. Only AtualizaDescricoes
    // writes to it.
    edtDescClasFiscal = new QLineEdit(form->tsFiscais);
    edtDescClasFiscal->setObjectName(QStringLiteral("edtDescClasFiscal"));
    edtDescClasFiscal->setEnabled(false);
    auto* automacao = c.Locate("lcAutomacaoMacro", QStringLiteral("Automação de Fórmulas Fiscais"), "FK_AUTOMACAOMACRO",
                               QStringLiteral("FATAUTOMACAOMACRO"), QStringLiteral("PK_AUTOMACAOMACRO"),
                               QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"));
    auto* aliqIss = c.Edit("ldbAliqISS", QStringLiteral("Aliquota ISS"), "ALIQISS");
    auto* nota = new QLabel(QStringLiteral("* Será utilizada esta alíquota quando não houver definição de alíquotas por "
                                           "municípios ou municípios e produtos"));
    // The notes wrap within their column: on one line they widened the page past the window.
    nota->setWordWrap(true);
    btnSelecionarClassificacoes = new QPushButton(QStringLiteral("Selecionar Classificações"));
    btnSelecionarClassificacoes->setObjectName(QStringLiteral("btnSelecionarClassificacoes"));
    btnOrigemPorEmpresa = new QPushButton(QStringLiteral("Origem por Empresa"));
    btnOrigemPorEmpresa->setObjectName(QStringLiteral("btnOrigemPorEmpresa"));
    // Shown only when the sub-screen this button opens is registered.
    btnOrigemPorEmpresa->setVisible(TScreenRegistry::IsRegistered(QStringLiteral("TFrmOrigMercEmpresa")));
    grpFiscal = TManProdutoCampos::Grupo(
        form->tsFiscais, "grpFiscal", QStringLiteral(" Fiscal "),
        {ldbcbOrigem, lcClasFiscal, edtDescClasFiscal, automacao, aliqIss, nota,
         c.Edit("ldbSituacaoPDV", QStringLiteral("Situação PDV"), "SITUACAOPDV"),
         c.Edit("ldbAliqTributos", QStringLiteral("Aliq. Tributos"), "ALIQTRIBUTOS"), btnSelecionarClassificacoes,
         btnOrigemPorEmpresa},
        3);

    lcCodigoServico = c.Locate("lcCodigoServico", QStringLiteral("Código"), "FK_CODIGOSERVICO",
                               QStringLiteral("LFCODIGOSERVICO"), QStringLiteral("PK_CODIGOSERVICO"),
                               QStringLiteral("DESCRICAORED"), QStringLiteral("DESCRICAO"));
    // The service codes' register opens from the look-up.
    lcCodigoServico->SetLocateAction(DM() ? DM()->FindAction(QStringLiteral("ACTCOMTABFISCODSER")) : nullptr);
    mmDescServico = new QPlainTextEdit;
    mmDescServico->setObjectName(QStringLiteral("mmDescServico"));
    mmDescServico->setEnabled(false);
    btnDefinirPorEmpresa = new QPushButton(QStringLiteral("Definir por empresa/produto/Cfop"));
    btnDefinirPorEmpresa->setObjectName(QStringLiteral("btnDefinirPorEmpresa"));
    // Same rule as btnOrigemPorEmpresa: the button is shown only when TfrmProdutoEmpNatCodSrv is
    // registered.
    btnDefinirPorEmpresa->setVisible(TScreenRegistry::IsRegistered(QStringLiteral("TfrmProdutoEmpNatCodSrv")));
    auto* notaServico = new QLabel(QStringLiteral("* Este código será utilizado quando não houver definição por "
                                                  "Empresa/Produto ou Empresa/Produto/Cfop"));
    notaServico->setWordWrap(true);
    grpCodigoServico = TManProdutoCampos::Grupo(
        form->tsFiscais, "grpCodigoServico", QStringLiteral(" Código Serviço "),
        {lcCodigoServico, mmDescServico, btnDefinirPorEmpresa, notaServico},
        2);
    form->tsFiscais->layout()->addWidget(grpFiscal);
    form->tsFiscais->layout()->addWidget(grpCodigoServico);
    // The cast assumes the tab's layout is a QVBoxLayout. The stretch keeps both groups at the top
    // of the tab.
    static_cast<QVBoxLayout*>(form->tsFiscais->layout())->addStretch(1);

    // A second builder, placed on the "Outras" tab but still bound to dsFatProduto.
    const TManProdutoCampos co(form, form->tsOutras, dm->dsFatProduto);
    // Both combos are created with no items; PreencheLista fills them just below from the
    // fiscal-book tables.
    ldbcbFormaTributoIPI = co.Combo("ldbcbFormaTributoIPI", QStringLiteral("Forma Tributação IPI"), "FORMATRIBUTOIPI", {}, {});
    ldbcbSeloControleIPI = co.Combo("ldbcbSeloControleIPI", QStringLiteral("Selo Controle IPI"), "SELOCONTROLEIPI", {}, {});
    PreencheLista(ldbcbFormaTributoIPI, TProdutoDAO::SqlFormaTributacaoIPI());
    PreencheLista(ldbcbSeloControleIPI, TProdutoDAO::SqlSeloControleIPI());
    grpSped = TManProdutoCampos::Grupo(form->tsOutras, "grpSped", QStringLiteral("SPED"),
                                       {ldbcbFormaTributoIPI, ldbcbSeloControleIPI}, 2);
    form->tsOutras->layout()->addWidget(grpSped);

    // Leaving either look-up refreshes both descriptions, because AtualizaDescricoes always
    // rewrites the two boxes from the current row.
    lcClasFiscal->OnExit = [this](QWidget*) { AtualizaDescricoes(); };
    lcCodigoServico->OnExit = [this](QWidget*) { AtualizaDescricoes(); };
    QObject::connect(btnSelecionarClassificacoes, &QPushButton::clicked, form, [this] {
        KxProtege([&] {
            SelecionaClassificacoes();
        });
    });
    QObject::connect(btnDefinirPorEmpresa, &QPushButton::clicked, form, [form] {
        KxProtege([&] {
            form->AbreSubRegistro("TfrmProdutoEmpNatCodSrv");
        });
    });
    // Saves first: the per-company origin belongs to a stored product.
    QObject::connect(btnOrigemPorEmpresa, &QPushButton::clicked, form, [form] {
        try {
            // Saving goes through the navigator's Save button so its usual steps run. If the
            // product is still being edited afterwards, the save did not complete, and the
            // sub-screen is not opened.
            if (form->ProdutoEditando())
                form->ToolNavigator1->ButtonClick(nbGravar);
            if (form->ProdutoEditando())
                return;
            form->AbreSubRegistro("TFrmOrigMercEmpresa");
        } catch (...) {
            // An exception from the save or from opening the sub-screen is shown to the user and
            // does not leave the slot.
            KxShowError(std::current_exception());
        }
    });
}

// Enabling grpCodigoServico also enables the service-code look-up inside it. So after enabling,
// that look-up is set again from Servico(); when disabling, the group's state already covers it.
void TManProdutoFiscal::Habilita(bool value)
{
    grpFiscal->setEnabled(value);
    grpSped->setEnabled(value);
    grpCodigoServico->setEnabled(value);
    if (value)
        HabilitaCodigoServico(m_form->Servico());
}

void TManProdutoFiscal::HabilitaCodigoServico(bool value)
{
    lcCodigoServico->setEnabled(value);
}

void TManProdutoFiscal::AtualizaDescricoes()
{
    TKxDataSet* produto = m_form->Produto();
    // With no open product, or an empty result, both boxes are cleared so no description from an
    // earlier product stays on screen.
    if (!produto->Active() || produto->IsEmpty()) {
        edtDescClasFiscal->clear();
        mmDescServico->clear();
        return;
    }
    // A null classification shows nothing and runs no query; otherwise FATCLASFISCAL is read by
    // its key.
    const QVariant classificacao = produto->FieldByName(QStringLiteral("FK_CLASFISCAL"))->Value();
    edtDescClasFiscal->setText(classificacao.isNull() ? QString()
                                                      : manprodutofiscal::Descricao(
                                                            QStringLiteral("SELECT DESCRICAO FROM FATCLASFISCAL "
                                                                           "WHERE PK_CLASFISCAL = :K"),
                                                            classificacao));
    // The service code is compared as trimmed text, so a blank code is treated like a missing one
    // and runs no query.
    const QString servico = produto->FieldByName(QStringLiteral("FK_CODIGOSERVICO"))->AsString().trimmed();
    mmDescServico->setPlainText(servico.isEmpty() ? QString()
                                                  : manprodutofiscal::Descricao(
                                                        QStringLiteral("SELECT DESCRICAO FROM LFCODIGOSERVICO "
                                                                       "WHERE PK_CODIGOSERVICO = :K"),
                                                        servico));
}

// Rebuilds the selection's query from the chosen title and the typed text. An empty text, or a
// title not found in kTitulos, returns to the unfiltered list.
void TManProdutoFiscal::FiltraClassificacoes(TSelPadrao* selecao, const QString& titulo, const QString& texto)
{
    using namespace manprodutofiscal;
    // Example: the title "IPIEntrada" is at index 3, so the column filtered is IPIENTRADA.
    const int indice = kTitulos.indexOf(titulo);
    if (texto.trimmed().isEmpty() || indice < 0) {
        selecao->Sql = kSqlClassificacoes;
    } else {
        // The column comes from the fixed list; what was typed travels as a parameter.
        const QString coluna = kColunas.at(indice);
        // The field's type is read from the selection's current result. With that query closed no
        // field is found, and the column is treated as text.
        TKxField* campo = selecao->qOrigem->Active() ? selecao->qOrigem->FindField(coluna) : nullptr;
        // Only ftString and ftMemo count as text. A numeric column such as IPISAIDA gets the
        // prefix-only pattern.
        const bool textual = !campo || campo->DataType() == ftString || campo->DataType() == ftMemo;
        selecao->Sql = kSqlClassificacoes + QStringLiteral(" WHERE ") + coluna + QStringLiteral(" LIKE :PADRAO");
        // The query is closed before its text and parameter change, so they take effect on its
        // next opening.
        selecao->qOrigem->Close();
        selecao->qOrigem->SetCommandText(selecao->Sql);
        // Text columns match anywhere ("ABC" becomes "%ABC%"); other columns match only from the
        // start ("12" becomes "12%", which matches 12 and 120).
        selecao->qOrigem->SetParamByName(QStringLiteral("PADRAO"),
                                         (textual ? QStringLiteral("%") : QString()) + texto + QStringLiteral("%"));
    }
    // Both branches end in Prepara, the same call SelecionaClassificacoes makes before showing the
    // dialog.
    selecao->Prepara();
}

// Opens qClassProduto for the current product, then shows a modal TSelPadrao over all
// classifications with qClassProduto as its destination. The dialog lives on this stack frame, and
// the widgets added to it go away when exec returns.
void TManProdutoFiscal::SelecionaClassificacoes()
{
    using namespace manprodutofiscal;
    TKxDataSet* classes = m_form->Dm()->qClassProduto;
    classes->Close();
    classes->SetParamByName(QStringLiteral("PK_PRODUTO"), m_form->Codigo());
    classes->Open();
    TSelPadrao selecao(m_form);
    selecao.Titulo = QStringLiteral("Seleção de Classificação(ões) Fiscal(ais) Produto");
    selecao.Sql = kSqlClassificacoes;
    // Campos and Titulos are comma-joined from the same two lists the filter uses, which keeps
    // columns and headings aligned.
    selecao.Campos = kColunas.join(QLatin1Char(','));
    selecao.Titulos = kTitulos.join(QLatin1Char(','));
    // Chosen rows are carried from PK_CLASFISCAL in FATCLASFISCAL to FK_CLASFISCAL in
    // qClassProduto.
    selecao.CampoOrigem = QStringLiteral("PK_CLASFISCAL");
    selecao.CampoDestino = QStringLiteral("FK_CLASFISCAL");
    selecao.QueryDestino = classes;

    // The search bar, level with the Ok button.
    auto* barra = new QWidget(&selecao);
    auto* linha = new QHBoxLayout(barra);
    linha->setContentsMargins(5, 0, 0, 0);
    auto* campo = new QComboBox(barra);
    // The first title, Classificacao, is left out, so the field combo offers only the four other
    // columns.
    campo->addItems(kTitulos.mid(1));
    auto* localizar = new QLineEdit(barra);
    localizar->setObjectName(QStringLiteral("edtLocalizar"));
    // textEdited fires only when the user types, so the setText here does not call the slot again.
    // The search text is therefore always upper case.
    QObject::connect(localizar, &QLineEdit::textEdited, localizar,
                     [localizar](const QString& texto) { localizar->setText(texto.toUpper()); });
    auto* filtra = new QPushButton(QStringLiteral("..."), barra);
    linha->addWidget(new QLabel(QStringLiteral("Campo: "), barra));
    linha->addWidget(campo);
    linha->addWidget(new QLabel(QStringLiteral("Localizar: "), barra));
    linha->addWidget(localizar);
    linha->addWidget(filtra);
    // The bar is placed at the front of the Ok button's row only when that row uses a box layout.
    if (QWidget* pai = selecao.KxButton1->parentWidget())
        if (auto* layout = qobject_cast<QBoxLayout*>(pai->layout()))
            layout->insertWidget(0, barra);
    // The lambda holds the stack dialog by reference. Because the dialog is the connection's
    // context, the connection ends when the dialog is destroyed.
    QObject::connect(filtra, &QPushButton::clicked, &selecao, [&selecao, campo, localizar] {
        KxProtege([&] {
            FiltraClassificacoes(&selecao, campo->currentText(), localizar->text());
        });
    });
    localizar->setFocus();
    // Prepara runs with the base Sql before exec shows the dialog modally.
    selecao.Prepara();
    selecao.exec();
}
