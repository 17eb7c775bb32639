/*
 * Runs a modal dialog with two check grids for one contract item: the product's free registers,
 * and the registers already tied to the item. Abre loads both through the handle. Including asks
 * for a number and a description through the replaceable PedeRegistro, creates the register on a
 * lot taken from the current row of one of the lists, and reloads both grids. Finalizar collects
 * the ticked keys of each grid, ties the free ones to the item, unties the tied ones and accepts.
 * Cancelar rejects without calling the handle.
 */
#include "frmcontratoitemprodutoloteregistro.h"

#include "contratoitemprodutoloteregistrohandle.h"

#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxinputboxtext.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The default asks with two input boxes. An empty register number cancels, while an empty
// description is accepted.
std::function<bool(QString& registro, QString& descricao)> TfrmContratoItemProdutoLoteRegistro::PedeRegistro =
    [](QString& registro, QString& descricao) {
        registro = InputBoxText(QStringLiteral("Inserir Novo Registro"), QStringLiteral("Insira o novo Registro"),
                                QString());
        if (registro.isEmpty())
            return false;
        descricao = InputBoxText(QString::fromUtf8("Inserir Descrição do Registro"),
                                 QString::fromUtf8("Insira a Descrição do Registro"), QString());
        return true;
    };

namespace frmcontratoitemprodutoloteregistro {

// Builds a read-only grid whose first column is the tick column titled by marca. SetCheckField
// enables ticks, and Marcados later reads them back by row.
TKxDbGrid* Grade(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& marca)
{
    auto* grade = new TKxDbGrid(pai);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    TKxDbGridColumn check;
    check.FieldName = QStringLiteral("Check");
    check.Title = marca;
    check.Width = 70;
    grade->Columns() = {check, coluna(QStringLiteral("REGISTRO"), QStringLiteral("Registro"), 150),
                        coluna(QStringLiteral("DESCRICAO"), QString::fromUtf8("Descrição"), 250)};
    grade->ColumnsChanged();
    grade->SetCheckField(true);
    grade->SetDataSource(ds);
    return grade;
}

// Walks every record by index and reads the key through ValueAt, so the cursor is not moved. Grid
// row i is taken as record i. A null or inactive data set gives an empty list.
QVector<qint64> Marcados(TKxDbGrid* grade, TKxDataSet* dados, const QString& campo)
{
    QVector<qint64> chaves;
    if (!dados || !dados->Active())
        return chaves;
    for (int linha = 0; linha < dados->RecordCount(); ++linha)
        if (grade->RowTicked(linha))
            chaves << dados->ValueAt(linha, dados->FieldByName(campo)->Index()).toLongLong();
    return chaves;
}

} // namespace frmcontratoitemprodutoloteregistro

namespace fcipl = frmcontratoitemprodutoloteregistro;

// The data sources stay unbound until Abre opens the handle's data sets.
TfrmContratoItemProdutoLoteRegistro::TfrmContratoItemProdutoLoteRegistro(const QString& produto, qint64 cliente,
                                                                         qint64 item, QWidget* parent)
    : QDialog(parent), m_produto(produto), m_cliente(cliente), m_item(item),
      m_handle(std::make_unique<TContratoItemProdutoLoteRegistroHandle>())
{
    setObjectName(QStringLiteral("frmContratoItemProdutoLoteRegistro"));
    setWindowTitle(QString::fromUtf8("Registro do ítem"));
    m_dsDisponiveis = new TKxDataSource(this);
    m_dsSelecionados = new TKxDataSource(this);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QString::fromUtf8("Registro do Ítem do Contrato"), this));
    raiz->addWidget(new QLabel(QString::fromUtf8("Registros disponíveis"), this));
    grdDisponiveis = fcipl::Grade(this, m_dsDisponiveis, "grdDisponiveis", QStringLiteral("Selecionar"));
    raiz->addWidget(grdDisponiveis, 1);
    raiz->addWidget(new QLabel(QString::fromUtf8("Registros já selecionados para o ítem "), this));
    grdSelecionados = fcipl::Grade(this, m_dsSelecionados, "grdSelecionados", QStringLiteral("Excluir"));
    raiz->addWidget(grdSelecionados, 1);
    auto* botoes = new QHBoxLayout;
    btnIncluir = new QPushButton(QStringLiteral("Incluir Novo Registro"), this);
    btnIncluir->setObjectName(QStringLiteral("btnIncluir"));
    btnFinalizar = new QPushButton(QStringLiteral("Finalizar"), this);
    btnFinalizar->setObjectName(QStringLiteral("btnFinalizar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnIncluir);
    botoes->addStretch(1);
    botoes->addWidget(btnFinalizar);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);
    resize(560, 480);
    connect(btnIncluir, &QPushButton::clicked, this, [this] { KxProtege([&] { btnIncluirClick(); }); });
    connect(btnFinalizar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnFinalizarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// The data sources are children that the QDialog base deletes after m_handle has already destroyed
// the data sets. Unbinding them here keeps them from pointing at freed data sets.
TfrmContratoItemProdutoLoteRegistro::~TfrmContratoItemProdutoLoteRegistro()
{
    m_dsDisponiveis->SetDataSet(nullptr);
    m_dsSelecionados->SetDataSet(nullptr);
}

// Unbinds before reopening so the grids never show a data set while the handle replaces it. The
// tied list is filtered by product, client and item; the free list only by product and
// StatusLivre. Rebind then refreshes both grids.
void TfrmContratoItemProdutoLoteRegistro::Abre()
{
    m_dsDisponiveis->SetDataSet(nullptr);
    m_dsSelecionados->SetDataSet(nullptr);
    m_handle->AbreSelecionados(m_produto, m_cliente, m_item);
    m_handle->AbreDisponiveis(m_produto, StatusLivre);
    m_dsDisponiveis->SetDataSet(m_handle->Disponiveis());
    m_dsSelecionados->SetDataSet(m_handle->Selecionados());
    grdDisponiveis->Rebind();
    grdSelecionados->Rebind();
}

// The free list's lot is tried first. For example, with the free list empty and the tied list's
// current row on lot 7, the register goes to lot 7. With both lists empty, the user is told and
// nothing is asked.
void TfrmContratoItemProdutoLoteRegistro::btnIncluirClick()
{
    // The lot: the free list's current row's, else the tied list's.
    qint64 lote = 0;
    if (TKxDataSet* livres = m_handle->Disponiveis(); livres && livres->Active() && !livres->IsEmpty())
        lote = livres->FieldByName(QStringLiteral("PK_PRODUTOLOTE"))->AsLargeInt();
    if (lote <= 0)
        if (TKxDataSet* ligados = m_handle->Selecionados(); ligados && ligados->Active() && !ligados->IsEmpty())
            lote = ligados->FieldByName(QStringLiteral("FK_PRODUTOLOTE"))->AsLargeInt();
    if (lote <= 0) {
        Mensagem(QString::fromUtf8("O produto não tem lote para receber o registro."), 0);
        return;
    }
    QString registro, descricao;
    // A null PedeRegistro, or an answer that cancels, ends the click with no change.
    if (!PedeRegistro || !PedeRegistro(registro, descricao))
        return;
    // Only a real inclusion reloads the grids. A duplicate is reported, and Vazio returns
    // silently.
    switch (m_handle->IncluiRegistro(m_produto, lote, registro, descricao, m_item)) {
    case TContratoItemProdutoLoteRegistroHandle::TInclusao::Existente:
        Mensagem(TContratoItemProdutoLoteRegistroHandle::MsgRegistroExiste, 0);
        return;
    case TContratoItemProdutoLoteRegistroHandle::TInclusao::Vazio:
        return;
    case TContratoItemProdutoLoteRegistroHandle::TInclusao::Incluido:
        break;
    }
    Abre();
}

// The two grids carry different keys: the register's own key for the free list, and the link row's
// key for the tied list. Ties are made before unties, and empty lists are passed as they are.
void TfrmContratoItemProdutoLoteRegistro::btnFinalizarClick()
{
    const QVector<qint64> ligar =
        fcipl::Marcados(grdDisponiveis, m_handle->Disponiveis(), QStringLiteral("PK_PRODUTOLOTEREGISTRO"));
    const QVector<qint64> desligar =
        fcipl::Marcados(grdSelecionados, m_handle->Selecionados(), QStringLiteral("PK_CONTRATOITEMPRODLTREGISTRO"));
    m_handle->VinculaRegistros(ligar, m_item);
    m_handle->DesvinculaRegistros(desligar);
    accept();
}

// Abre runs before the modal loop so both grids are filled when the dialog appears.
void TfrmContratoItemProdutoLoteRegistro::Executa(const QString& produto, qint64 cliente, qint64 item)
{
    TfrmContratoItemProdutoLoteRegistro dialogo(produto, cliente, item, KxMainWindow());
    dialogo.Abre();
    KxExecModal(&dialogo);
}
