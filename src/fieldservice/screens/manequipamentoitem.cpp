/*
 * Shows and edits the preventive-maintenance items of one machine: a read-only grid over
 * qEquipamentoItemPrev, an edit panel bound to the same data source, and a navigator bar whose
 * before and after hooks validate rows and switch the panel on and off. DefineMestre links the
 * items to the machine's dataset, DefineEquipamento sets the key that CarregaItens filters by and
 * that each new row receives. Copiar fills the in-memory CDSTmpEquipamentoItemPrev buffer from the
 * current items, and Colar replays that buffer as new rows through the navigator's insert. The
 * navigator never commits, so posted rows stay pending in qEquipamentoItemPrev.
 */
#include "manequipamentoitem.h"

#include "classequipamento.h"
#include "config.h"
#include "dmman.h"
#include "finregistro.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "msgstack.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QSignalBlocker>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace manequipamentoitem {

// Builds a check box bound to the field of the same name, storing "1" when checked and "0" when
// unchecked.
TLabelDbCheckBox* Check(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& texto)
{
    auto* c = new TLabelDbCheckBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setText(texto);
    c->SetValueChecked(QStringLiteral("1"));
    c->SetValueUnchecked(QStringLiteral("0"));
    c->SetDataSource(ds);
    c->SetDataField(QString::fromLatin1(nome));
    return c;
}

// Builds a product lookup bound to FK_PRODUTO, searching FatProduto by description among rows with
// PRODATIVO = '1' and keeping Pk_Produto as the value.
TKxLocateCode* Produto(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo)
{
    auto* l = new TKxLocateCode(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->SetCaption(rotulo);
    l->LocateTable = QStringLiteral("FatProduto");
    l->SetLocateKeyField(QStringLiteral("Pk_Produto"));
    l->SetLocateSearchFields(QStringLiteral("Descricao"));
    l->SetLocateDisplayField(QStringLiteral("Descricao"));
    l->SetLocateWhere(QStringLiteral("PRODATIVO = '1'"));
    l->SetDataSource(ds);
    l->SetDataField(QStringLiteral("FK_PRODUTO"));
    return l;
}

TKxFieldDef Def(const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    return def;
}

// Thin wrapper so file-local code can test edit or insert state without naming TFinRegistro.
bool Editando(TKxClientDataSet* q)
{
    return TFinRegistro::Editando(q);
}

// Returns an empty string when there is no readable record: the dataset is closed, or it is empty
// and not inserting the first row. Only then does it read the field through TFinRegistro.
QString Texto(TKxDataSet* q, const char* campo)
{
    if (!q->Active() || (q->IsEmpty() && q->State() != dsInsert))
        return QString();
    return TFinRegistro::Texto(q, campo);
}

} // namespace manequipamentoitem

TmanEquipamentoItem::TmanEquipamentoItem(QWidget* parent)
    : QWidget(parent)
{
    using namespace manequipamentoitem;
    setObjectName(QStringLiteral("manEquipamentoItem"));
    // The items dataset comes from DmMan, which may already have set its own AfterInsert; the
    // constructor chains onto it below.
    qEquipamentoItemPrev = DmMan()->Cria(TdmMan::TConsulta::qEquipamentoItemPrev, this);
    DsEquipamentoItemPrev = new TKxDataSource(this);
    DsEquipamentoItemPrev->SetDataSet(qEquipamentoItemPrev);
    CDSTmpEquipamentoItemPrev = new TKxDataSet(this);
    CDSTmpEquipamentoItemPrev->Name = QStringLiteral("CDSTmpEquipamentoItemPrev");
    // The copy buffer keeps product, unit, preventive quantity and order; Copiar fills the
    // product, quantity and order columns.
    CDSTmpEquipamentoItemPrev->FieldDefs() = {Def("FK_Produto", ftString, 30), Def("FK_UnidadeFisica", ftInteger),
                                              Def("QtdePreventiva", ftFloat), Def("Ordem", ftInteger)};
    CDSTmpEquipamentoItemPrev->CreateDataSet();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QHBoxLayout;
    ToolNavigatorFrame = new TKxToolNavigator(this);
    ToolNavigatorFrame->setObjectName(QStringLiteral("ToolNavigatorFrame"));
    btnCopiar = new QPushButton(QStringLiteral("&Copiar "), this);
    btnCopiar->setObjectName(QStringLiteral("btnCopiar"));
    btnCopiar->setToolTip(QStringLiteral("copiar dados ..."));
    btnColar = new QPushButton(QStringLiteral("Cola&r "), this);
    btnColar->setObjectName(QStringLiteral("btnColar"));
    btnColar->setToolTip(QStringLiteral("colar dados ..."));
    barra->addWidget(ToolNavigatorFrame);
    barra->addWidget(btnCopiar);
    barra->addWidget(btnColar);
    barra->addStretch(1);
    layout->addLayout(barra);

    dbgItens = new TKxDbGrid(this);
    dbgItens->setObjectName(QStringLiteral("dbgItens"));
    dbgItens->SetDataSource(DsEquipamentoItemPrev);
    auto coluna = [](const char* campo, const QString& titulo, int largura) {
        return TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(campo), titulo, largura);
    };
    // Three columns share FK_PRODUTO: the code column shows the key itself, while OnBeforeMask
    // below swaps the description and unit columns for looked-up text.
    dbgItens->Columns() = {coluna("ORDEM", QStringLiteral("Ordem"), 50),
                           coluna("FK_PRODUTO", QStringLiteral("Código Produto"), 100),
                           coluna("FK_PRODUTO", QStringLiteral("Descrição do Produto"), 220),
                           coluna("FK_PRODUTO", QStringLiteral("Unidade"), 60),
                           coluna("QTDEPREVENTIVA", QStringLiteral("Qtde. Preventiva"), 90),
                           coluna("QTDEPROXIMATROCA", QStringLiteral("Qtde. Próx. Troca"), 90),
                           coluna("QTDETROCA", QStringLiteral("Qtde Troca"), 80)};
    dbgItens->ColumnsChanged();
    // For the description and unit columns only, each painted cell looks up FATPRODUTO by the
    // row's product key and shows DESCRICAO or FK_UNIDADEESTOQUE. When the lookup returns nothing
    // the cell is blank, not the raw key.
    dbgItens->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field)
            return;
        const bool descricao = column.Title == QLatin1String("Descrição do Produto");
        if (!descricao && column.Title != QLatin1String("Unidade"))
            return;
        const QVariant achado =
            KxLocateInfo(TKxConnection::GetDefault(), QStringLiteral("FATPRODUTO"), {QStringLiteral("PK_PRODUTO")},
                         {field->AsString()},
                         {descricao ? QStringLiteral("DESCRICAO") : QStringLiteral("FK_UNIDADEESTOQUE")});
        const QVariantList valores = achado.toList();
        text = valores.isEmpty() ? QString() : valores.first().toString();
    };
    layout->addWidget(dbgItens, 1);

    pnlEdicao = new QWidget(this);
    pnlEdicao->setObjectName(QStringLiteral("pnlEdicao"));
    auto* grade = new QGridLayout(pnlEdicao);
    auto edit = [this](const char* nome, const QString& rotulo, const QString& dica = QString()) {
        TLabelDBEdit* e = TFinRegistro::Edit(pnlEdicao, nome, rotulo, DsEquipamentoItemPrev, nome);
        e->setToolTip(dica);
        return e;
    };
    FK_PRODUTO = Produto(pnlEdicao, DsEquipamentoItemPrev, "FK_PRODUTO", QStringLiteral("Produto"));
    QTDEPREVENTIVA = edit("QTDEPREVENTIVA", QStringLiteral("Qtde. Preventiva"),
                          QStringLiteral("Informe de qto em qto tempo será feita a manutenção"));
    QTDEPROXIMATROCA = edit("QTDEPROXIMATROCA", QStringLiteral("Qtde. Próx. Troca"),
                            QStringLiteral("Com qto será a próxima troca."));
    QTDETROCA = edit("QTDETROCA", QStringLiteral("Qtde Troca"));
    PERCMINPROXIMATROCA = edit("PERCMINPROXIMATROCA", QStringLiteral("   %"),
                               QStringLiteral("Mencione a tolerância mínima para a próxima troca."));
    ORDEM = edit("ORDEM", QStringLiteral("Ordem"), QStringLiteral("Informe a ordem de impressão dos itens."));
    auto* posicao = new QGroupBox(QStringLiteral("Imprimir na posição"), pnlEdicao);
    auto* linhaPos = new QHBoxLayout(posicao);
    LINHAPOSICAOIMPRESSAO = TFinRegistro::Edit(posicao, "LINHAPOSICAOIMPRESSAO", QStringLiteral("Linha"),
                                               DsEquipamentoItemPrev, "LINHAPOSICAOIMPRESSAO");
    COLUNAPOSICAOIMPRESSAO = TFinRegistro::Edit(posicao, "COLUNAPOSICAOIMPRESSAO", QStringLiteral("Coluna"),
                                                DsEquipamentoItemPrev, "COLUNAPOSICAOIMPRESSAO");
    USARPOSICAOIMPRESSAO = Check(posicao, DsEquipamentoItemPrev, "USARPOSICAOIMPRESSAO",
                                 QStringLiteral("Usar posição de impressão"));
    linhaPos->addWidget(LINHAPOSICAOIMPRESSAO);
    linhaPos->addWidget(COLUNAPOSICAOIMPRESSAO);
    linhaPos->addWidget(USARPOSICAOIMPRESSAO);
    grade->addWidget(FK_PRODUTO, 0, 0, 1, 3);
    grade->addWidget(QTDEPREVENTIVA, 1, 0);
    grade->addWidget(QTDEPROXIMATROCA, 1, 1);
    grade->addWidget(QTDETROCA, 1, 2);
    grade->addWidget(PERCMINPROXIMATROCA, 2, 0);
    grade->addWidget(ORDEM, 2, 1);
    grade->addWidget(posicao, 3, 0, 1, 3);
    layout->addWidget(pnlEdicao);

    ToolNavigatorFrame->SetKxDataSet(qEquipamentoItemPrev);
    // The items are written with the machine.
    ToolNavigatorFrame->ActionCommit = false;
    ToolNavigatorFrame->OnBeforeManagerRec = [this](int operation, bool& trap) { Before(operation, trap); };
    ToolNavigatorFrame->OnAfterManagerRec = [this](int operation, bool erro) { After(operation, erro); };
    // The existing AfterInsert is captured by value and run first, so the defaults it sets are
    // kept and the equipment key set here is written last.
    auto depois = qEquipamentoItemPrev->AfterInsert;
    qEquipamentoItemPrev->AfterInsert = [this, depois](TKxClientDataSet* ds) {
        if (depois)
            depois(ds);
        // Every new row takes the key from DefineEquipamento, so that must be called before any
        // insert; until then m_equipamento is empty.
        ds->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(m_equipamento);
        ds->FieldByName(QStringLiteral("QTDEPROXIMATROCA"))->SetAsInteger(0);
    };
    connect(btnCopiar, &QPushButton::clicked, this, [this] { KxProtege([&] { Copiar(); }); });
    connect(btnColar, &QPushButton::clicked, this, [this] { KxProtege([&] { Colar(); }); });
    // The panel starts disabled; only the navigator's new or edit actions (through Before and
    // After) enable it.
    HabilitaEdicao(false);
}

TmanEquipamentoItem::~TmanEquipamentoItem()
{
    // A row still being typed is cancelled so closing the dataset does not carry a half-entered
    // record.
    if (manequipamentoitem::Editando(qEquipamentoItemPrev))
        qEquipamentoItemPrev->Cancel();
    qEquipamentoItemPrev->Close();
}

// Sets the same master on the dataset and on the navigator, so both follow the machine being
// shown.
void TmanEquipamentoItem::DefineMestre(TKxDataSet* mestre)
{
    qEquipamentoItemPrev->SetMasterTable(mestre);
    ToolNavigatorFrame->SetDataSetDBMestre(mestre);
}

void TmanEquipamentoItem::HabilitaEdicao(bool sim)
{
    pnlEdicao->setEnabled(sim);
    // Focus goes to the product only when enabling during an edit and the control is on screen;
    // focusing a hidden widget would have no effect.
    if (sim && manequipamentoitem::Editando(qEquipamentoItemPrev) && FK_PRODUTO->isVisible())
        FK_PRODUTO->setFocus();
}

void TmanEquipamentoItem::CarregaItens()
{
    try {
        qEquipamentoItemPrev->Close();
        // Items are restricted to the machine key and to the session's company through the
        // subquery, and are ordered by ORDEM to match the grid's first column.
        qEquipamentoItemPrev->SetCommandText(QStringLiteral(
            "SELECT * FROM MANEQUIPAMENTOITEMPREV WHERE FK_EQUIPAMENTO in( SELECT PK_EQUIPAMENTO                      "
            "      FROM MANEQUIPAMENTO                           WHERE PK_EQUIPAMENTO = :EQUIPAMENTO AND FK_Empresas = "
            ":EMPRESA) ORDER BY ORDEM"));
        qEquipamentoItemPrev->SetParamByName(QStringLiteral("EQUIPAMENTO"), m_equipamento);
        qEquipamentoItemPrev->SetParamByName(QStringLiteral("EMPRESA"), TFinRegistro::EmpresaDaSessao());
        qEquipamentoItemPrev->Open();
    } catch (const EKxError& erro) {
        // On a query error the dataset is closed so the grid shows no stale rows, and the error
        // text is appended to the message.
        qEquipamentoItemPrev->Close();
        KxShowMessage(QStringLiteral("Erro na busca das informações dos Ítens do Equipamento !\r\n>> ") + erro.Message());
    }
}

// Runs before each navigator action; the flag passed by reference carries the outcome back to the
// navigator.
void TmanEquipamentoItem::Before(int operation, bool& trap)
{
    switch (operation) {
    case kxNavNovo:
        HabilitaEdicao(true);
        break;
    case kxNavDeletar:
        // A delete goes ahead or not according to the user's answer to the confirmation.
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        // Each failed check shows its message, focuses the offending control when it can take
        // focus, and clears the flag, as a refused delete does.
        auto falha = [&](const QString& mensagem, QWidget* controle) {
            Mensagem(mensagem);
            if (controle->isEnabled() && controle->isVisible())
                controle->setFocus();
            trap = false;
        };
        TKxField* preventiva = qEquipamentoItemPrev->FieldByName(QStringLiteral("QTDEPREVENTIVA"));
        // Product is checked first, so a row missing both product and quantity reports only the
        // product; a quantity of 0 or below, e.g. 0 or -1, is rejected like a null.
        if (manequipamentoitem::Texto(qEquipamentoItemPrev, "FK_PRODUTO").isEmpty())
            falha(QStringLiteral("Obrigatório informar o campo \"Código do Produto\" !"), FK_PRODUTO);
        else if (preventiva->IsNull() || preventiva->AsBCD() <= TKxDecimal::FromInt(0))
            falha(QStringLiteral("Obrigatório informar o campo \"Quantidade de Controle\" !"), QTDEPREVENTIVA);
        break;
    }
    default:
        break;
    }
}

// Runs after each navigator action; erroTrans reports whether the action failed.
void TmanEquipamentoItem::After(int operation, bool erroTrans)
{
    if (operation == kxNavNovo) {
        // These defaults are set after the chained AfterInsert has run, so the row already has its
        // equipment key and a zero next-exchange quantity.
        qEquipamentoItemPrev->FieldByName(QStringLiteral("VALOR"))->SetAsInteger(0);
        qEquipamentoItemPrev->FieldByName(QStringLiteral("USARPOSICAOIMPRESSAO"))->SetAsString(QStringLiteral("1"));
        HabilitaEdicao(true);
    } else if (operation == kxNavEditar) {
        HabilitaEdicao(true);
    } else if (operation == kxNavDeletar && erroTrans) {
        MensagemErroExcluir();
    }
    // Whatever the action, leaving edit and insert state (after save, cancel or delete) disables
    // the panel again.
    if (!manequipamentoitem::Editando(qEquipamentoItemPrev))
        HabilitaEdicao(false);
}

void TmanEquipamentoItem::Copiar()
{
    // Nothing to copy: the buffer is left as it was, so an earlier copy can still be pasted.
    if (!qEquipamentoItemPrev->Active() || qEquipamentoItemPrev->IsEmpty()) {
        Mensagem(QStringLiteral("Não existe itens na preventiva para sererm copiados."));
        return;
    }
    // Controls are frozen while the cursor walks every row, so the grid and edit panel do not
    // repaint per record.
    qEquipamentoItemPrev->DisableControls();
    try {
        // Each copy replaces the buffer; copying a machine with three items leaves exactly three
        // buffered rows.
        CDSTmpEquipamentoItemPrev->EmptyDataSet();
        for (qEquipamentoItemPrev->First(); !qEquipamentoItemPrev->Eof(); qEquipamentoItemPrev->Next()) {
            CDSTmpEquipamentoItemPrev->Append();
            CDSTmpEquipamentoItemPrev->FieldByName(QStringLiteral("FK_Produto"))
                ->SetValue(qEquipamentoItemPrev->FieldByName(QStringLiteral("FK_PRODUTO"))->Value());
            CDSTmpEquipamentoItemPrev->FieldByName(QStringLiteral("QtdePreventiva"))
                ->SetAsFloat(qEquipamentoItemPrev->FieldByName(QStringLiteral("QTDEPREVENTIVA"))->AsFloat());
            CDSTmpEquipamentoItemPrev->FieldByName(QStringLiteral("Ordem"))
                ->SetValue(qEquipamentoItemPrev->FieldByName(QStringLiteral("ORDEM"))->Value());
            CDSTmpEquipamentoItemPrev->Post();
        }
        qEquipamentoItemPrev->First();
    } catch (...) {
        qEquipamentoItemPrev->EnableControls();
        throw;
    }
    qEquipamentoItemPrev->EnableControls();
}

// Replays every buffered row as a new item of the current machine. An empty buffer adds nothing
// and only refreshes the panel state.
void TmanEquipamentoItem::Colar()
{
    for (CDSTmpEquipamentoItemPrev->First(); !CDSTmpEquipamentoItemPrev->Eof(); CDSTmpEquipamentoItemPrev->Next()) {
        // Post leaves insert state, so each buffered row triggers a new navigator insert, which
        // runs the before and after hooks and AfterInsert defaults. The product and preventive
        // quantity then come from the buffer.
        if (qEquipamentoItemPrev->State() != dsInsert)
            ToolNavigatorFrame->ButtonClick(nbNovo);
        qEquipamentoItemPrev->FieldByName(QStringLiteral("FK_PRODUTO"))
            ->SetValue(CDSTmpEquipamentoItemPrev->FieldByName(QStringLiteral("FK_Produto"))->Value());
        qEquipamentoItemPrev->FieldByName(QStringLiteral("QTDEPROXIMATROCA"))->SetAsInteger(0);
        qEquipamentoItemPrev->FieldByName(QStringLiteral("QTDEPREVENTIVA"))
            ->SetAsFloat(CDSTmpEquipamentoItemPrev->FieldByName(QStringLiteral("QtdePreventiva"))->AsFloat());
        qEquipamentoItemPrev->Post();
    }
    // After the last Post the dataset is no longer editing, so the panel is disabled as after a
    // normal save.
    if (!manequipamentoitem::Editando(qEquipamentoItemPrev))
        HabilitaEdicao(false);
}
