#include "frmcontagemestoque.h"

#include "fracontagemitem.h"

#include "contagemestoque.h"
#include "contagemestoquehandle.h"
#include "contagemestoqueitem.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmcontagemestoque {

// Runs a process of the screen: a refusal or error is shown, never thrown
// through the event loop.
template <class F>
void Executa(F&& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        QString texto = erro.Message();
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        if (!texto.isEmpty())
            Mensagem(texto);
    }
}

}  // namespace frmcontagemestoque

TfrmContagemEstoque::TfrmContagemEstoque(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_contagem(new TContagemEstoque(this))
{
    setObjectName(QStringLiteral("frmContagemEstoque"));
    setWindowTitle(QStringLiteral("Inventário Contábil"));
    LookUpForm->AutoExec = true;

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlCabecalho = new QGroupBox(KxPagDados);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* grade = new QGridLayout(pnlCabecalho);
    grade->setContentsMargins(8, 24, 8, 4);
    grade->setVerticalSpacing(24);
    const auto edit = [this](const char* nome, const QString& caption, const char* campo) {
        auto* e = new TKxDBEdit(pnlCabecalho);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(DS);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };
    pk_ContagemEstoque = edit("pk_ContagemEstoque", QStringLiteral("Código"), "PK_CONTAGEMESTOQUE");
    pk_ContagemEstoque->setEnabled(false);
    FK_OPERFISICA = new TKxLocateCode(pnlCabecalho);
    FK_OPERFISICA->setObjectName(QStringLiteral("FK_OPERFISICA"));
    FK_OPERFISICA->SetCaption(QStringLiteral("Operação Física"));
    FK_OPERFISICA->LocateTable = QStringLiteral("FATOPERFISICA");
    FK_OPERFISICA->SetLocateKeyField(QStringLiteral("PK_OPERFISICA"));
    FK_OPERFISICA->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    FK_OPERFISICA->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    FK_OPERFISICA->SetDataSource(DS);
    FK_OPERFISICA->SetDataField(QStringLiteral("FK_OPERFISICA"));
    Descricao = edit("Descricao", QStringLiteral("Descrição"), "DESCRICAO");
    Obs = edit("Obs", QStringLiteral("Observação"), "OBS");
    Status = new TLabelDBComboBox(pnlCabecalho);
    Status->setObjectName(QStringLiteral("Status"));
    Status->SetCaption(QStringLiteral("Status"));
    Status->SetItemsKey({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                         QStringLiteral("5"), QStringLiteral("6")});
    Status->SetItems({QStringLiteral("Pendente"), QStringLiteral("1a Contagem"), QStringLiteral("2a Contagem"),
                      QStringLiteral("3a Contagem"), QStringLiteral("Concluída"), QStringLiteral("Cancelado")});
    Status->SetDataSource(DS);
    Status->SetDataField(QStringLiteral("STATUS"));
    Status->setEnabled(false);
    DataGeracao = edit("DataGeracao", QStringLiteral("Data Geração"), "DATAGERACAO");
    DataGeracao->setReadOnly(true);
    DataFechamento = edit("DataFechamento", QStringLiteral("Data Finalização"), "DATAFECHAMENTO");
    DataFechamento->setReadOnly(true);
    grade->addWidget(pk_ContagemEstoque, 0, 0);
    grade->addWidget(FK_OPERFISICA, 0, 1, 1, 2);
    grade->addWidget(Status, 0, 3);
    grade->addWidget(Descricao, 1, 0, 1, 2);
    grade->addWidget(Obs, 1, 2, 1, 2);
    grade->addWidget(DataGeracao, 2, 0);
    grade->addWidget(DataFechamento, 2, 1);

    auto* botoes = new QHBoxLayout;
    const auto botao = [this, botoes](const char* nome, const QString& caption) {
        auto* b = new QPushButton(caption, KxPagDados);
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
        return b;
    };
    btnProcesso = botao("btnProcesso", QStringLiteral("Validar"));
    btnFechar = botao("btnFechar", QStringLiteral("Finalizar"));
    btnCancelar = botao("btnCancelar", QStringLiteral("Cancelar "));
    btnImportar = botao("btnImportar", QStringLiteral("Importar"));
    botoes->addStretch(1);
    connect(btnProcesso, &QPushButton::clicked, this, [this] { btnProcessoClick(); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnImportar, &QPushButton::clicked, this, [this] { btnImportarClick(); });

    PageControl1 = new QTabWidget(KxPagDados);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    pagina->addWidget(pnlCabecalho);
    pagina->addLayout(botoes);
    pagina->addWidget(PageControl1, 1);

    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { DSDataChange(); };
    DS->OnStateChange = [this](TKxDataSource*) { DSDataChange(); };
}

TfrmContagemEstoque::~TfrmContagemEstoque()
{
    DS->OnDataChange = nullptr;
    DS->OnStateChange = nullptr;
}

void TfrmContagemEstoque::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_contagem);
    const QString titulos[3] = {QStringLiteral("1a. Contagem"), QStringLiteral("2a. Contagem"),
                                QStringLiteral("3a. Contagem")};
    for (int i = 0; i < 3; ++i) {
        fraItens[i] = new TfraContagemItem(PageControl1);
        fraItens[i]->setObjectName(QStringLiteral("fraItens%1").arg(i + 1));
        fraItens[i]->SetBusiness(m_contagem->GetItens(), BusinessDataSet());
        fraItens[i]->SetRodada(i + 1);
        PageControl1->addTab(fraItens[i], titulos[i]);
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int indice) { MostraRodada(indice + 1); });
    LookUpForm->SetSQL({TContagemEstoqueHandle::SqlPesquisa()});
    LookUpForm->ReturnFromField = QStringLiteral("ID");
    DSDataChange();
}

void TfrmContagemEstoque::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    LookUpForm->SetSQL({TContagemEstoqueHandle::SqlPesquisa()});
}

void TfrmContagemEstoque::MostraRodada(int rodada)
{
    if (!m_contagem->Active())
        return;
    // The second tab lists the products whose first count differed, the
    // third those whose second count failed too.
    TContagemEstoqueHandle::FiltraItens(m_contagem->GetItens(), rodada);
}

int TfrmContagemEstoque::StatusAtual() const
{
    return m_contagem->Active() && !m_contagem->IsEmpty() ? m_contagem->GetFieldAsInteger(TContagemEstoque::Status)
                                                           : 0;
}

int TfrmContagemEstoque::ChaveAtual() const
{
    if (!m_contagem->Active() || m_contagem->IsEmpty() || m_contagem->IsEditing())
        return 0;
    return m_contagem->GetFieldAsInteger(TContagemEstoque::PK_ContagemEstoque);
}

void TfrmContagemEstoque::DSDataChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    pnlCabecalho->setEnabled(editando);
    const int status = StatusAtual();
    const bool salvo = !editando && ChaveAtual() > 0;
    btnProcesso->setEnabled(salvo && status < 5);
    btnFechar->setEnabled(salvo && status < 5);
    btnImportar->setEnabled(salvo && status < 5);
    btnCancelar->setEnabled(salvo && status != 5);
    if (status > 0) {
        const QString rodada = status == 1 ? QStringLiteral("1a.") : status == 2 ? QStringLiteral("2a.")
                                                                                  : QStringLiteral("3a.");
        btnProcesso->setText(QStringLiteral("Validar ") + rodada + QStringLiteral(" contagem"));
        btnImportar->setText(QStringLiteral("Importar ") + rodada + QStringLiteral(" contagem"));
    }
}

void TfrmContagemEstoque::AposProcesso()
{
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    LookUpForm->RefreshSearch();
}

void TfrmContagemEstoque::btnProcessoClick()
{
    const int chave = ChaveAtual();
    const int status = StatusAtual();
    frmcontagemestoque::Executa([&] { TContagemEstoqueHandle::ValidarContagem(chave, status); });
    AposProcesso();
}

void TfrmContagemEstoque::btnFecharClick()
{
    const int chave = ChaveAtual();
    frmcontagemestoque::Executa([&] { TContagemEstoqueHandle::FinalizarContagem(chave); });
    AposProcesso();
}

void TfrmContagemEstoque::btnCancelarClick()
{
    const int chave = ChaveAtual();
    frmcontagemestoque::Executa([&] { TContagemEstoqueHandle::CancelarContagem(chave); });
    AposProcesso();
}

void TfrmContagemEstoque::Importa(const QString& arquivo)
{
    const int chave = ChaveAtual();
    if (chave <= 0) {
        Mensagem(QStringLiteral("Código do inventário não localizado.\rPrimeiro insira os dados principais do "
                                "Inventário."));
        return;
    }
    frmcontagemestoque::Executa([&] { TContagemEstoqueHandle::ImportarContagem(chave, arquivo); });
    AposProcesso();
}

void TfrmContagemEstoque::btnImportarClick()
{
    if (ChaveAtual() <= 0) {
        Importa(QString());
        return;
    }
    Mensagem(QStringLiteral("Layout planilha EXCEL. Colunas: \r - Código do Item contado\r - Quantidade contada\r"
                            " - Nome do responsável pela contagem\r - Data da contagem"));
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Importar"), QString(),
                                                         QStringLiteral("Planilhas (*.xlsx *.csv)"));
    if (arquivo.isEmpty())
        return;
    Importa(arquivo);
}

void TfrmContagemEstoque::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavGravar && m_contagem->Active()) {
        TContagemEstoqueItem* itens = m_contagem->GetItens();
        TContagemEstoqueHandle::FiltraItens(itens, 1);
        // Every product once: the first repeated one stops the save.
        QStringList vistos;
        bool repetido = false;
        itens->PushBookmark();
        for (itens->First(); !itens->Eof() && !repetido; itens->Next()) {
            const QString produto = itens->GetFieldAsString(TContagemEstoqueItem::Fk_Produto).trimmed();
            repetido = vistos.contains(produto);
            vistos << produto;
        }
        itens->PopBookmark();
        if (repetido) {
            KxShowMessage(QStringLiteral("ATENÇÃO, Produto já informado, Verifique."));
            trap = false;
            return;
        }
    }
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
    if (trap && operation == kxNavNovo) {
        btnProcesso->setEnabled(false);
        btnCancelar->setEnabled(false);
        btnImportar->setEnabled(false);
    }
}

void TfrmContagemEstoque::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation == kxNavGravar)
        MostraRodada(PageControl1->currentIndex() + 1);
    DSDataChange();
}
