/*
 * Maintains the product mapping rows that the note import uses. It has a five-column list read by
 * SQL and an edit group whose four lookups are bound to a one-row client dataset, m_edicao. Novo
 * and Altera prepare the business object m_mapa and that edit row. Grava copies the row back,
 * validates it, posts and commits it, and refreshes the list. Exclui deletes the selected row
 * directly by SQL. Editando switches between list mode and edit mode. The lookups and kCampos are
 * paired by position, so their orders must match.
 */
#include "frmprodutoimport.h"

#include "produtoimport.h"

#include "businessvalidationmessage.h"
#include "businessvalidationmessagelist.h"
#include "empresa.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace frmprodutoimport {

// Search and display both use the one column given in mostra. The data binding is set later, in
// FormCreate.
TKxLocateCode* Lookup(QWidget* pai, const char* nome, const QString& legenda, const QString& tabela,
                      const QString& chave, const QString& mostra)
{
    auto* l = new TKxLocateCode(pai);
    l->setObjectName(QLatin1String(nome));
    l->SetCaption(legenda);
    l->LocateTable = tabela;
    l->SetLocateKeyField(chave);
    l->SetLocateSearchFields(mostra);
    l->SetLocateDisplayField(mostra);
    return l;
}

// The columns the edit group binds, with the mapping's column of each.
struct TCampo {
    const char* Nome;
    TFieldType Tipo;
    // The string length for text fields; 0 for the integer field.
    int Tamanho;
    // The column index in TProdutoImport that the field is read from and written to.
    int Coluna;
};
// FormCreate binds lcProduto, lcCfop, lcOperFisica and lcCentroCusto to entries 0 to 3 in this
// order. Altera and Grava copy each entry between the field of m_edicao and the column of m_mapa.
const TCampo kCampos[] = {
    {"fk_produto", ftString, 30, TProdutoImport::fk_produto},
    {"fk_cfop", ftString, 6, TProdutoImport::fk_cfop},
    {"fk_operfisica", ftString, 5, TProdutoImport::fk_operfisica},
    {"fk_centrocusto", ftInteger, 0, TProdutoImport::fk_centrocusto},
};

} // namespace frmprodutoimport

namespace fpi2 = frmprodutoimport;

TFrmProdutoImport::TFrmProdutoImport(QWidget* parent)
    : TGRFrmPadrao(parent)
    , m_mapa(std::make_unique<TProdutoImport>())
    , m_edicao(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("FrmProdutoImport"));
    setWindowTitle(QStringLiteral("Configurações de Produto"));
    resize(640, 480);
    m_dsEdicao = new TKxDataSource(this);
    auto* principal = new QVBoxLayout(ClientArea());
    grdPesquisa = new QTableWidget(0, 5, this);
    grdPesquisa->setObjectName(QStringLiteral("grdPesquisa"));
    grdPesquisa->setHorizontalHeaderLabels({QStringLiteral("código"), QStringLiteral("Produto"), QStringLiteral("CFOP"),
                                            QStringLiteral("Operação Física"), QStringLiteral("Centro de Custo")});
    grdPesquisa->horizontalHeader()->setStretchLastSection(true);
    grdPesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPesquisa->setSelectionBehavior(QAbstractItemView::SelectRows);
    principal->addWidget(grdPesquisa, 1);
    // A double click opens the row for editing, with the key taken from the first column's text.
    // toLongLong gives 0 for text that is not numeric.
    connect(grdPesquisa, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        KxProtege([this, linha] { Altera(grdPesquisa->item(linha, 0)->text().toLongLong()); });
    });

    grpEdicao = new QGroupBox(this);
    auto* campos = new QVBoxLayout(grpEdicao);
    auto* linhaCodigo = new QHBoxLayout;
    linhaCodigo->addWidget(new QLabel(QStringLiteral("Código"), grpEdicao));
    edtCodigo = new QLineEdit(grpEdicao);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setReadOnly(true);
    linhaCodigo->addWidget(edtCodigo);
    linhaCodigo->addStretch();
    campos->addLayout(linhaCodigo);
    lcProduto = fpi2::Lookup(grpEdicao, "lcProduto", QStringLiteral("Produto"), QStringLiteral("fatProduto"),
                             QStringLiteral("pk_produto"), QStringLiteral("descricao"));
    lcCfop = fpi2::Lookup(grpEdicao, "lcCfop", QStringLiteral("CFOP"), QStringLiteral("FatCFOP"),
                          QStringLiteral("pk_cfop"), QStringLiteral("descricao"));
    lcOperFisica = fpi2::Lookup(grpEdicao, "lcOperFisica", QStringLiteral("Operação Física"),
                                QStringLiteral("FatOperfisica"), QStringLiteral("pk_operfisica"),
                                QStringLiteral("descricao"));
    lcCentroCusto = fpi2::Lookup(grpEdicao, "lcCentroCusto", QStringLiteral("Centro de Custo"),
                                 QStringLiteral("concentrocusto"), QStringLiteral("pk_centrocusto"),
                                 QStringLiteral("descricao"));
    for (TKxLocateCode* l : {lcProduto, lcCfop, lcOperFisica, lcCentroCusto})
        campos->addWidget(l);
    principal->addWidget(grpEdicao);

    auto* botoes = new QHBoxLayout;
    btnNovo = new QPushButton(QStringLiteral("&Novo"), this);
    btnGravar = new QPushButton(QStringLiteral("&Gravar"), this);
    btnExcluir = new QPushButton(QStringLiteral("&Excluir"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    for (QPushButton* b : {btnNovo, btnGravar, btnExcluir, btnCancelar})
        botoes->addWidget(b);
    botoes->addStretch();
    principal->addLayout(botoes);
    connect(btnNovo, &QPushButton::clicked, this, [this] { KxProtege([this] { Novo(); }); });
    connect(btnGravar, &QPushButton::clicked, this, [this] { KxProtege([this] { Grava(); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { KxProtege([this] { Exclui(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Cancela(); });
}

TFrmProdutoImport::~TFrmProdutoImport() = default;

void TFrmProdutoImport::FormCreate()
{
    TGRFrmPadrao::FormCreate();
    // Adds one field per kCampos entry, so m_edicao gets four fields.
    for (const fpi2::TCampo& c : fpi2::kCampos) {
        TKxFieldDef d;
        d.Name = QLatin1String(c.Nome);
        d.DataType = c.Tipo;
        d.Size = c.Tamanho;
        m_edicao->FieldDefs().append(d);
    }
    m_edicao->CreateDataSet();
    m_dsEdicao->SetDataSet(m_edicao.get());
    const TKxLocateCode* lookups[] = {lcProduto, lcCfop, lcOperFisica, lcCentroCusto};
    // Binds by index, so lookup i writes field kCampos[i].Nome.
    for (int i = 0; i < 4; ++i) {
        const_cast<TKxLocateCode*>(lookups[i])->SetDataSource(m_dsEdicao);
        const_cast<TKxLocateCode*>(lookups[i])->SetDataField(QLatin1String(fpi2::kCampos[i].Nome));
    }
    // The cost centre lookup offers only rows of the session's company.
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    lcCentroCusto->SetLocateWhere(QStringLiteral("fk_empresas = %1").arg(empresa));
    // Starts in list mode, then loads the list.
    Editando(false);
    AtualizaLista();
}

void TFrmProdutoImport::Editando(bool sim)
{
    grpEdicao->setEnabled(sim);
    btnGravar->setEnabled(sim);
    btnCancelar->setEnabled(sim);
    btnNovo->setEnabled(!sim);
    if (sim)
        lcProduto->setFocus();
}

void TFrmProdutoImport::AtualizaLista()
{
    const TSqlComando sql = TProdutoImportFacade::SqlPesquisa();
    // Appends ORDER BY 1 to the facade's query so the rows sort by their first column. Each of the
    // five columns is shown as trimmed text.
    const auto linhas = kxsql::Select(GetDefaultConnection(), sql.Sql + QStringLiteral(" ORDER BY 1"), sql.Params);
    grdPesquisa->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i)
        for (int c = 0; c < 5; ++c)
            grdPesquisa->setItem(i, c, new QTableWidgetItem(kxsql::Text(linhas.at(i).value(c)).trimmed()));
}

void TFrmProdutoImport::Novo()
{
    // Loads key -1, then appends, so m_mapa holds a new row in insert state for Grava's Post.
    m_mapa->LoadByPk(-1);
    m_mapa->Append();
    // The edit row is emptied and a blank row appended, so values from an earlier edit do not
    // carry over. The code box stays empty until the row is saved.
    m_edicao->EmptyDataSet();
    m_edicao->Append();
    edtCodigo->clear();
    Editando(true);
}

void TFrmProdutoImport::Altera(qint64 chave)
{
    // A load that fails or returns no row throws, and the edit group stays closed.
    if (!m_mapa->LoadByPk(chave) || m_mapa->IsEmpty())
        throw EKxError(QStringLiteral("-Configuração %1 não encontrada.").arg(chave));
    m_mapa->Edit();
    m_edicao->EmptyDataSet();
    m_edicao->Append();
    // Null columns stay null in the edit row. Others are copied trimmed as strings, the integer
    // cost centre included.
    for (const fpi2::TCampo& c : fpi2::kCampos)
        if (!m_mapa->IsFieldNull(c.Coluna))
            m_edicao->FieldByName(QLatin1String(c.Nome))->SetAsString(m_mapa->GetFieldAsString(c.Coluna).trimmed());
    edtCodigo->setText(QString::number(chave));
    Editando(true);
}

bool TFrmProdutoImport::Grava()
{
    // Fields that are empty or only whitespace become null in the mapping. For example, a CFOP of
    // "  " is stored as null, not as an empty string.
    for (const fpi2::TCampo& c : fpi2::kCampos) {
        const TKxField* campo = m_edicao->FieldByName(QLatin1String(c.Nome));
        if (campo->IsNull() || campo->AsString().trimmed().isEmpty())
            m_mapa->SetFieldNull(c.Coluna);
        else
            m_mapa->SetFieldAsString(c.Coluna, campo->AsString().trimmed());
    }
    // The messages are cleared before IsValid, so only this attempt's messages are shown. On
    // failure nothing is posted and the group stays open.
    m_mapa->ValidationMessages()->Clear();
    if (!m_mapa->IsValid()) {
        QStringList mensagens;
        for (int i = 0; i < m_mapa->ValidationMessages()->Count(); ++i)
            mensagens << m_mapa->ValidationMessages()->Item(i)->Text;
        Mensagem(mensagens.join(QStringLiteral("\r\n")));
        return false;
    }
    // Commit is reached only if both Post and ApplyUpdates return without throwing.
    TKxTransacao transacao;
    m_mapa->Post();
    m_mapa->ApplyUpdates(0);
    transacao.Commit();
    // Shows the mapping's key after the write, so a new row's code appears.
    edtCodigo->setText(m_mapa->GetFieldAsString(TProdutoImport::pk_ProdutoImport));
    Editando(false);
    AtualizaLista();
    return true;
}

void TFrmProdutoImport::Exclui()
{
    // Does nothing when no row is selected.
    const int linha = grdPesquisa->currentRow();
    if (linha < 0)
        return;
    // Takes the key from the first column of the selected row. The delete bypasses m_mapa.
    const qint64 chave = grdPesquisa->item(linha, 0)->text().toLongLong();
    TKxTransacao transacao;
    kxsql::Exec(GetDefaultConnection(), QStringLiteral("DELETE FROM FATPRODUTOIMPORT WHERE PK_PRODUTOIMPORT = :K"),
                {{QStringLiteral("K"), chave}});
    transacao.Commit();
    AtualizaLista();
}

void TFrmProdutoImport::Cancela()
{
    // Cancels only when the business object is open and editing. The edit row is not touched here;
    // the next Novo or Altera resets it.
    if (m_mapa->Active() && m_mapa->IsEditing())
        m_mapa->Cancel();
    Editando(false);
}
