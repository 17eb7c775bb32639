/*
 * Builds the product screen's identification tabs over dsFatProduto. These are a four-column grid
 * of registration fields with the long description under it, ten filter look-ups in two columns,
 * and the observations memo. The handlers set here keep fields consistent while editing: an empty
 * purchase unit takes the stock unit, the inactivation date is enabled only for inactive products,
 * and the long description is forced to upper case. Changing the product/service combo re-applies
 * AplicaTipo. Habilita switches the panels and, when enabling, re-applies the type and activity
 * rules that enabling the panel alone would override.
 */
#include "manprodutoidentificacao.h"

#include "dm.h"
#include "dmprod.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "manproduto.h"
#include "manprodutocampos.h"
#include "manprodutofiscal.h"
#include "manprodutoregras.h"
#include "msgstack.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>

TManProdutoIdentificacao::TManProdutoIdentificacao(TManProduto* form)
    : m_form(form)
{
    TDmProd* dm = form->Dm();
    pnlInformacoes = new QWidget(form->tsInformacoes);
    pnlInformacoes->setObjectName(QStringLiteral("pnlInformacoes"));
    const TManProdutoCampos c(form, pnlInformacoes, dm->dsFatProduto);
    // The four unit look-ups share one table with its key and display columns; they differ only in
    // name, caption and bound field.
    const auto unidade = [&c](const char* nome, const QString& caption, const char* campo) {
        return c.Locate(nome, caption, campo, QStringLiteral("FATUNIDADEFISICA"), QStringLiteral("PK_UNIDADEFISICA"),
                        QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"));
    };
    ldbCodigoBarra = c.Edit("ldbCodigoBarra", QStringLiteral("Código de Barras"), "CODIGOBARRA");
    lcUnidadeEstoque = unidade("lcUnidadeEstoque", QStringLiteral("Unidade de Estoque"), "FK_UNIDADEESTOQUE");
    lcUnidadeCompra = unidade("lcUnidadeCompra", QStringLiteral("Unidade de Compra"), "FK_UNIDADECOMPRA");
    lcUnidadeVenda = unidade("lcUnidadeVenda", QStringLiteral("Unidade de Venda"), "FK_UNIDADEVENDA");
    lcUnidadeTrib = unidade("lcUnidadeTrib", QStringLiteral("Unidade Tributável"), "FK_UNIDADETRIB");
    ldbckbAtivo = c.Check("ldbckbAtivo", QStringLiteral("Produto Ativo"), "PRODATIVO");
    ldbDataInativado = c.Edit("ldbDataInativado", QStringLiteral("Data de Inativação"), "DATAINATIVADO");
    // Texts and codes pair by position: MATÉRIA-PRIMA stores "3" and OUTRAS stores "14".
    ldbcbGrupoInventario = c.Combo(
        "ldbcbGrupoInventario", QStringLiteral("Grupo Inventário"), "GRUPOINVENTARIO",
        {QStringLiteral("ACABADO"), QStringLiteral("SEMI-ACABADO"), QStringLiteral("MATÉRIA-PRIMA"),
         QStringLiteral("EMBALAGENS"), QStringLiteral("INTERMEDIÁRIO"), QStringLiteral("REVENDA"),
         QStringLiteral("BENS DO ATIVO"), QStringLiteral("MATERIAIS DE USO E CONSUMO"), QStringLiteral("COMPONENTE"),
         QStringLiteral("SECUNDÁRO"), QStringLiteral("EM PROCESSO"), QStringLiteral("SERVIÇOS"),
         QStringLiteral("OUTROS INSUMOS"), QStringLiteral("OUTRAS")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
         QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
         QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14")});
    lcGrupoProd = c.Locate("lcGrupoProd", QStringLiteral("Grupo de Produtos"), "FK_GRUPOPROD",
                           QStringLiteral("FATGRUPOPROD"), QStringLiteral("PK_GRUPOPROD"), QStringLiteral("DESCRICAO"),
                           QStringLiteral("DESCRICAO"));
    auto* dataAlteracao = c.Edit("ldbDataAlteracao", QStringLiteral("Data Alteração"), "DATAALTERACAO");
    // The change date is shown but cannot be typed into.
    dataAlteracao->SetReadOnly(true);
    ldbmDescricao = c.Memo("ldbmDescricao", QStringLiteral("Descrição Longa"), "DESCRICAO");
    // This list's order is the on-screen order: grid cells are filled left to right, four per row.
    const QList<QWidget*> campos{
        ldbCodigoBarra, lcUnidadeEstoque, lcUnidadeCompra, lcUnidadeVenda, lcUnidadeTrib,
        c.Edit("ldbFatorConvUnidTrib", QStringLiteral("Fator Conv. Unid. Trib."), "FATORCONVUNIDTRIB"),
        c.Edit("ldbDataCadastro", QStringLiteral("Data Cadastro"), "DATACADASTRO"),
        c.Edit("ldbVidaUtil", QStringLiteral("Vida Útil"), "VIDAUTIL"), ldbckbAtivo, ldbDataInativado,
        c.Edit("ldbCodigoAlternativo", QStringLiteral("Código Alternativo"), "CODIGOALTERNATIVO"),
        ldbcbGrupoInventario, lcGrupoProd,
        c.Edit("ldbTipoMateriaPrima", QStringLiteral("Tipo Matéria-prima"), "FK_TIPOMATERIAPRIMA"),
        c.Check("ldbckbIntegraPDV", QStringLiteral("Integra PDV"), "INTEGRAPDV"), dataAlteracao,
        c.Edit("ldbPesoLiquido", QStringLiteral("Peso Líquido"), "PESOLIQUIDO"),
        c.Edit("ldbPesoBruto", QStringLiteral("Peso Bruto"), "PESOBRUTO"),
        c.Edit("ldbAltura", QStringLiteral("Altura"), "ALTURA"),
        c.Edit("ldbLargura", QStringLiteral("Largura"), "LARGURA"),
        c.Edit("ldbComprimento", QStringLiteral("Comprimento"), "COMPRIMENTO"),
        c.Edit("ldbEspessura", QStringLiteral("Espessura"), "ESPESSURA"),
        c.Edit("ldbHierarquia", QStringLiteral("Hierarquia"), "FK_PRODUTOHIERARQUIA"),
        c.Edit("ldbPartNumber", QStringLiteral("Part Number"), "PARTNUMBER"),
        form->BotaoTela("btnCodigosAlternativos", QStringLiteral("Códigos Alternativos"), "TFrmCodigoAlternativo")};
    auto* grid = new QGridLayout(pnlInformacoes);
    grid->setVerticalSpacing(20);
    grid->setContentsMargins(8, 24, 8, 8);
    // Widget i goes to row i / 4, column i % 4. For example, the eleventh widget (i = 10) lands on
    // row 2, column 2.
    for (int i = 0; i < campos.size(); ++i)
        grid->addWidget(campos[i], i / 4, i % 4);
    // (size + 3) / 4 is the row count rounded up, so the description takes the first free row.
    // With 25 widgets in rows 0 to 6, it goes on row 7 across all four columns.
    grid->addWidget(ldbmDescricao, int(campos.size() + 3) / 4, 0, 1, 4);
    form->tsInformacoes->layout()->addWidget(pnlInformacoes);

    // Exit of the stock unit: an empty purchase unit takes it.
    lcUnidadeEstoque->OnExit = [form](QWidget*) {
        // Outside an edit, nothing is written to the dataset.
        if (!form->ProdutoEditando())
            return;
        TKxField* compra = form->Produto()->FieldByName(QStringLiteral("FK_UNIDADECOMPRA"));
        // Only a blank purchase unit is filled; a purchase unit already chosen is kept.
        if (compra->AsString().trimmed().isEmpty())
            compra->SetValue(form->Produto()->FieldByName(QStringLiteral("FK_UNIDADEESTOQUE"))->Value());
    };
    // Both entering the checkbox and toggling it re-evaluate the date field, so the field follows
    // the check at once.
    ldbckbAtivo->OnEnter = [this](QWidget*) { HabilitaDataInativacao(); };
    QObject::connect(ldbckbAtivo, &QCheckBox::toggled, ldbckbAtivo, [this](bool) { HabilitaDataInativacao(); });
    // Any change of the product/service combo re-applies AplicaTipo to the service code and the
    // inventory group.
    QObject::connect(form->ldbcbProdServ, &QComboBox::currentIndexChanged, form, [this](int) { AplicaTipo(); });
    // The long description is kept in upper case as it is typed.
    QObject::connect(ldbmDescricao, &QPlainTextEdit::textChanged, ldbmDescricao, [this] {
        const QString texto = ldbmDescricao->toPlainText();
        // The text is rewritten only when it is not yet upper case. The setPlainText below raises
        // textChanged again, and that second pass finds nothing to change and stops.
        if (texto != texto.toUpper()) {
            QTextCursor cursor = ldbmDescricao->textCursor();
            // setPlainText moves the cursor, so the old position is restored. It is clamped to the
            // new length because upper-casing can change the length.
            const int pos = cursor.position();
            ldbmDescricao->setPlainText(texto.toUpper());
            cursor.setPosition(std::min(pos, int(ldbmDescricao->toPlainText().size())));
            ldbmDescricao->setTextCursor(cursor);
        }
    });

    // Filters: field N takes the filters of kind 10 + N.
    pnlFiltros = new QWidget(form->tsFiltros);
    pnlFiltros->setObjectName(QStringLiteral("pnlFiltros"));
    auto* filtros = new QGridLayout(pnlFiltros);
    filtros->setVerticalSpacing(20);
    filtros->setContentsMargins(8, 24, 8, 8);
    const TManProdutoCampos cf(form, pnlFiltros, dm->dsFatProduto);
    // Filter n goes to row (n - 1) / 2, column (n - 1) % 2. For example, filter 7 sits on row 3,
    // column 0, and offers kind 17 of ALLFILTRO.
    for (int n = 1; n <= 10; ++n) {
        const QByteArray nome = "lcFiltro" + QByteArray::number(n);
        const QByteArray campo = "FK_FILTRO" + QByteArray::number(n);
        TKxLocateCode* filtro = cf.Locate(nome.constData(), QStringLiteral("Filtro %1").arg(n), campo.constData(),
                                          QStringLiteral("ALLFILTRO"), QStringLiteral("PK_FILTRO"),
                                          QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"));
        // Only ALLFILTRO rows of kind 10 + n are offered in this look-up.
        filtro->SetLocateWhere(QStringLiteral("TIPO = %1").arg(10 + n));
        // Leaving any filter reloads all ten captions.
        filtro->OnExit = [this](QWidget*) { AtualizaLegendasFiltros(); };
        // The filters register opens on this field's kind.
        if (QAction* acao = filtro->GetLocateAction())
            QObject::connect(acao, &QAction::triggered, filtro, [n] {
                // Without a DM or a message stack, no kind is pushed.
                if (TMsgStack* pilha = DM() ? DM()->MsgStack() : nullptr)
                    pilha->Push(TMsgObject(), QStringLiteral("ManFiltros"), {QString::number(10 + n)});
            });
        filtros->addWidget(filtro, (n - 1) / 2, (n - 1) % 2);
        lcFiltros << filtro;
    }
    // The ten filters fill rows 0 to 4; stretching row 5 keeps them at the top of the tab.
    filtros->setRowStretch(5, 1);
    form->tsFiltros->layout()->addWidget(pnlFiltros);

    const TManProdutoCampos co(form, form->tsObservacoes, dm->dsFatProduto);
    ldbmObservacoes = co.Memo("ldbmObservacoes", QStringLiteral("Observações"), "OBSERVACOES");
    form->tsObservacoes->layout()->addWidget(ldbmObservacoes);
}

void TManProdutoIdentificacao::Habilita(bool value)
{
    pnlInformacoes->setEnabled(value);
    pnlFiltros->setEnabled(value);
    // Observations become read-only rather than disabled, so the text stays readable while the
    // screen is locked.
    ldbmObservacoes->setReadOnly(!value);
    // Enabling the panel turns on every child, so the type and activity rules are applied again
    // afterwards.
    if (value) {
        AplicaTipo();
        HabilitaDataInativacao();
    }
}

void TManProdutoIdentificacao::AtualizaLegendasFiltros()
{
    // Captions pair with filters by position. When there are fewer captions than filters, the
    // remaining filters keep their current captions.
    const QStringList legendas = TManProdutoRegras::LegendasFiltros(TKxConnection::GetDefault());
    for (int i = 0; i < lcFiltros.size() && i < legendas.size(); ++i)
        lcFiltros[i]->SetCaption(legendas[i]);
}

void TManProdutoIdentificacao::AplicaTipo()
{
    const bool servico = m_form->Servico();
    // Fiscal() is checked because it may be null; in that case only the inventory group is set.
    if (m_form->Fiscal())
        m_form->Fiscal()->HabilitaCodigoServico(servico);
    // Decided by the combo's shown text: any text starting with 'P' enables the inventory group.
    ldbcbGrupoInventario->setEnabled(m_form->ldbcbProdServ->currentText().startsWith(QLatin1Char('P')));
}

void TManProdutoIdentificacao::MostraObservacoes(bool value)
{
    ldbmObservacoes->setVisible(value);
}

void TManProdutoIdentificacao::HabilitaDataInativacao()
{
    ldbDataInativado->setEnabled(!ldbckbAtivo->isChecked());
}
