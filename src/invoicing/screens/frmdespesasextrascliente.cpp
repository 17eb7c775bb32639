#include "frmdespesasextrascliente.h"

#include "frmdescrprodedit.h"

#include "despesasextrascliente.h"
#include "despesasextrasclientedao.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QAction>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace frmdespesasextrascliente {

TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(rotulo);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    return edit;
}

TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& tabela,
                     const QString& chave, const QString& busca, const QString& onde)
{
    auto* lc = new TKxLocateCode(pai);
    lc->setObjectName(QString::fromLatin1(nome));
    lc->SetCaption(rotulo);
    lc->LocateTable = tabela;
    lc->SetLocateKeyField(chave);
    lc->SetLocateSearchFields(busca);
    lc->SetLocateWhere(onde);
    lc->SetDataSource(ds);
    lc->SetDataField(QString::fromLatin1(nome));
    return lc;
}

} // namespace frmdespesasextrascliente

TFrmDespesasExtrasCliente::TFrmDespesasExtrasCliente(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_despesa(new TDespesasExtrasCliente(this))
{
    using namespace frmdespesasextrascliente;
    setObjectName(QStringLiteral("FrmDespesasExtrasCliente"));
    SetCaption(QStringLiteral("Despesas extras"));
    LookUpForm->ReturnFromField = QStringLiteral("código");
    LookUpForm->SetSQL({TDespesasExtrasClienteDAO::SqlPesquisa().Sql});

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDadosCadastrais = new QWidget(KxPagDados);
    pnlDadosCadastrais->setObjectName(QStringLiteral("pnlDadosCadastrais"));
    auto* grade = new QGridLayout(pnlDadosCadastrais);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    codigo = Edit(pnlDadosCadastrais, DS, "codigo", QStringLiteral("Código"), "pk_despesasExtrasCliente");
    codigo->setEnabled(false);
    codigo->setMaximumWidth(100);
    dataDespesa = Edit(pnlDadosCadastrais, DS, "dataDespesa", QStringLiteral("Data"), "dataDespesa");
    dataDespesa->setMaximumWidth(120);
    FK_CLIFOR = Busca(pnlDadosCadastrais, DS, "FK_CLIFOR", QStringLiteral("Cliente"), QStringLiteral("AllCliFor"),
                      QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"),
                      QStringLiteral("Cliente = '1' and  Situacao = 'A'"));
    FK_PRODUTO = Busca(pnlDadosCadastrais, DS, "FK_PRODUTO", QStringLiteral("Produto"), QStringLiteral("FatProduto"),
                       QStringLiteral("PK_PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("PRODATIVO='1'"));
    descricaoRed = Edit(pnlDadosCadastrais, DS, "descricaoRed", QStringLiteral("Descricao Alterada"), "descricaoRed");
    descricaoRed->SetReadOnly(true);
    btEditDescri = new QPushButton(QString::fromUtf8("(Editar Descrição)"), pnlDadosCadastrais);
    btEditDescri->setObjectName(QStringLiteral("btEditDescri"));
    valor = Edit(pnlDadosCadastrais, DS, "valor", QString::fromUtf8("Valor Unitário"), "valor");
    valor->setMaximumWidth(160);
    grade->addWidget(codigo, 0, 0);
    grade->addWidget(dataDespesa, 0, 1);
    grade->addWidget(FK_CLIFOR, 1, 0, 1, 3);
    grade->addWidget(FK_PRODUTO, 2, 0, 1, 3);
    grade->addWidget(descricaoRed, 3, 0, 1, 2);
    grade->addWidget(btEditDescri, 3, 2, Qt::AlignBottom);
    grade->addWidget(valor, 4, 0);
    grade->setColumnStretch(1, 1);
    pagina->addWidget(pnlDadosCadastrais);
    pagina->addStretch(1);

    btnExcluir = new QAction(QStringLiteral("&Excluir"), this);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    btnExcluir->setVisible(false);
    connect(btnExcluir, &QAction::triggered, this, [this] {
        KxProtege([&] {
            btnExcluirClick();
        });
    });
    connect(btEditDescri, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btEditDescriClick();
        });
    });
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmDespesasExtrasCliente::~TFrmDespesasExtrasCliente()
{
    DS->OnStateChange = nullptr;
}

void TFrmDespesasExtrasCliente::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_despesa);
    ToolNavigator1->AddButton(btnExcluir);
}

void TFrmDespesasExtrasCliente::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    const bool editando = state == dsEdit || state == dsInsert;
    pnlDadosCadastrais->setEnabled(editando);
    btnExcluir->setVisible(!editando && KxPageControl->currentWidget() == KxPagDados);
    if (editando && isVisible())
        dataDespesa->setFocus();
}

void TFrmDespesasExtrasCliente::KxPagPesquisaShow()
{
    TfrmPadraoBusiness::KxPagPesquisaShow();
    btnExcluir->setVisible(false);
}

void TFrmDespesasExtrasCliente::KxPagDadosShow()
{
    TfrmPadraoBusiness::KxPagDadosShow();
    btnExcluir->setVisible(!m_despesa->IsEditing());
}

void TFrmDespesasExtrasCliente::btEditDescriClick()
{
    if (!m_despesa->Active() || !m_despesa->IsEditing())
        return;
    QString descricao = m_despesa->GetFieldAsString(TDespesasExtrasCliente::descricaoRed);
    QString reduzida = descricao;
    if (EditaDescricaoProduto(descricao, reduzida, false))
        m_despesa->SetFieldAsString(TDespesasExtrasCliente::descricaoRed, reduzida);
}

void TFrmDespesasExtrasCliente::btnExcluirClick()
{
    if (!m_despesa->Active() || m_despesa->IsEmpty() || m_despesa->IsEditing())
        return;
    if (Pergunta(QString::fromUtf8("Confirma a Exclusão ?")) != IDYES)
        return;
    m_despesa->Delete();
    SalvaBusiness(kxNavDeletar);
}
