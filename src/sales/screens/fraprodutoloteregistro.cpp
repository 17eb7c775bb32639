#include "fraprodutoloteregistro.h"

#include "produtolotedao.h"
#include "produtoloteregistro.h"

#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxdbmemo.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace fraprodutoloteregistro {

const QString kRegistro = QStringLiteral("REGISTRO");
const QString kChave = QStringLiteral("PK_PRODUTOLOTEREGISTRO");
const QString kStatus = QStringLiteral("FK_PRODUTOLOTEREGISTROSTATUS");

} // namespace fraprodutoloteregistro

namespace fplr = fraprodutoloteregistro;

TfraProdutoLoteRegistro::TfraProdutoLoteRegistro(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraProdutoLoteRegistro"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(fplr::kChave, QStringLiteral("Código"), 70),
                             coluna(QStringLiteral("FK_PRODUTOLOTE"), QStringLiteral("Lote"), 70),
                             coluna(fplr::kRegistro, QStringLiteral("Registro"), 140),
                             coluna(QStringLiteral("DESCRICAO"), QString::fromUtf8("Descrição / Série"), 260),
                             coluna(QStringLiteral("DATAGARANTIA"), QStringLiteral("Data Garantia"), 90)};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setFixedHeight(170);
    auto* layout = new QVBoxLayout(pnlEdit);
    layout->setContentsMargins(0, 0, 0, 0);
    pnEdicao = new QWidget(pnlEdit);
    pnEdicao->setObjectName(QStringLiteral("pnEdicao"));
    layout->addWidget(pnEdicao);
    auto* grade = new QGridLayout(pnEdicao);
    grade->setContentsMargins(4, 20, 4, 4);
    grade->setVerticalSpacing(20);
    auto edit = [this](const char* nome, const QString& rotulo, const QString& campo) {
        auto* e = new TKxDBEdit(pnEdicao);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(rotulo);
        e->SetDataSource(ds);
        e->SetDataField(campo);
        return e;
    };
    Registro = edit("Registro", QStringLiteral("Registro / Ativo"), fplr::kRegistro);
    descricao = edit("descricao", QString::fromUtf8("Descrição - Número de série"), QStringLiteral("DESCRICAO"));
    dataGarantia = edit("dataGarantia", QStringLiteral("Data garantia"), QStringLiteral("DATAGARANTIA"));
    fk_produtoLoteRegistroStatus = new TKxLocateCode(pnEdicao);
    fk_produtoLoteRegistroStatus->setObjectName(QStringLiteral("fk_produtoLoteRegistroStatus"));
    fk_produtoLoteRegistroStatus->SetCaption(QStringLiteral("Status"));
    fk_produtoLoteRegistroStatus->LocateTable = QStringLiteral("produtoLoteRegistroStatus");
    fk_produtoLoteRegistroStatus->SetLocateKeyField(QStringLiteral("PK_PRODUTOLOTEREGISTROSTATUS"));
    fk_produtoLoteRegistroStatus->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    fk_produtoLoteRegistroStatus->SetDataSource(ds);
    fk_produtoLoteRegistroStatus->SetDataField(fplr::kStatus);
    OBSERVACAO = new TKxDBMemo(pnEdicao);
    OBSERVACAO->setObjectName(QStringLiteral("OBSERVACAO"));
    OBSERVACAO->SetCaption(QString::fromUtf8("Observação"));
    OBSERVACAO->SetDataSource(ds);
    OBSERVACAO->SetDataField(QStringLiteral("OBSERVACAO"));
    OBSERVACAO->setFixedHeight(44);
    grade->addWidget(Registro, 0, 0);
    grade->addWidget(descricao, 0, 1, 1, 2);
    grade->addWidget(fk_produtoLoteRegistroStatus, 1, 0);
    grade->addWidget(dataGarantia, 1, 1);
    grade->addWidget(OBSERVACAO, 2, 0, 1, 3);
    grade->setColumnStretch(2, 1);

    Registro->OnExit = [this](QWidget*) { RegistroExit(); };
    ds->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TfraProdutoLoteRegistro::~TfraProdutoLoteRegistro()
{
    ds->OnStateChange = nullptr;
    Registro->OnExit = nullptr;
}

void TfraProdutoLoteRegistro::AtualizaPainel()
{
    const TDataSetState estado = ds->State();
    const bool editando = estado == dsInsert || estado == dsEdit;
    pnEdicao->setEnabled(editando);
    if (editando && Registro->isVisible())
        Registro->setFocus();
}

void TfraProdutoLoteRegistro::RegistroExit()
{
    TKxClientDataSet* dados = DataSetItens();
    if (!dados || (dados->State() != dsInsert && dados->State() != dsEdit))
        return;
    const QString registro = dados->FieldByName(fplr::kRegistro)->AsString();
    if (registro.trimmed().isEmpty())
        return;
    const QVariant chave = dados->FieldByName(fplr::kChave)->Value();
    bool duplicado = TProdutoLoteDAO::SQLRegistroDuplicado(registro, chave.toLongLong()).PrimeiroValor().isValid();
    // The rows of this lot not saved yet are not in the database.
    const int campo = dados->FieldByName(fplr::kRegistro)->Index();
    for (int linha = 0; !duplicado && linha < dados->RecordCount(); ++linha)
        duplicado = linha != dados->RecNo() - 1 && dados->ValueAt(linha, campo).toString() == registro;
    if (!duplicado)
        return;
    if (Registro->isVisible())
        Registro->setFocus();
    Mensagem(QString::fromUtf8("Erro! Esse número de Lote (Produto) já existe!"), 0);
    throw EKxAbort();
}

void TfraProdutoLoteRegistro::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
    if (operation != kxNavDeletar || !trap)
        return;
    TKxClientDataSet* dados = DataSetItens();
    if (dados && dados->Active() && !dados->IsEmpty() &&
        dados->FieldByName(fplr::kStatus)->AsInteger() == TProdutoLoteRegistro::StatusBaixado) {
        trap = false;
        Mensagem(QString::fromUtf8("Exclusão Não Permitida!"), 0);
        return;
    }
    Mensagem(QString::fromUtf8("Exclusão Realizada!"), 0);
}
