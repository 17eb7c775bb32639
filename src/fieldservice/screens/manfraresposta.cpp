/*
 * Lists the questions of a questionnaire in an in-memory dataset, one row each, with the owner's
 * stored answer beside it. Questionario, Origem and TipoOrigem must be set before CarregaRespostas
 * reads ALLPERGUNTA and ALLRESPOSTA into that list. The user edits only RESPOSTA, typed in the
 * grid or chosen from a combo that MostraOpcoes fills for list-type questions on every scroll.
 * GravaRespostas writes each non-empty answer back to ALLRESPOSTA, updating or inserting per
 * question.
 */
#include "manfraresposta.h"

#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace manfraresposta {

// Caps both DESCRICAO and RESPOSTA; loaded texts are cut to fit, so a 60-character question keeps
// its first 50 characters.
constexpr int kTamanho = 50;

TKxFieldDef Def(const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    return def;
}

} // namespace manfraresposta

TManFraResposta::TManFraResposta(QWidget* parent)
    : QWidget(parent)
{
    using namespace manfraresposta;
    setObjectName(QStringLiteral("ManFraResposta"));
    cdsRespostas = new TKxDataSet(this);
    cdsRespostas->Name = QStringLiteral("cdsRespostas");
    cdsRespostas->FieldDefs() = {Def("PK_PERGUNTA", ftInteger),      Def("DESCRICAO", ftString, kTamanho),
                                 Def("TIPOOBJETO", ftString, 1),     Def("TIPORESPOSTA", ftString, 1),
                                 Def("ORDEMPERGUNTA", ftInteger),    Def("TAMANHOTEXTO", ftInteger),
                                 Def("RESPOSTA", ftString, kTamanho)};
    cdsRespostas->CreateDataSet();
    // The list holds the questions: only their answers change.
    cdsRespostas->BeforeInsert = [this](TKxClientDataSet*) {
        // m_carregando is true only inside CarregaRespostas' loop, so any other insert, such as
        // from the grid, throws EKxAbort and is refused.
        if (!m_carregando)
            throw EKxAbort();
    };
    // Answers are kept in upper case: "sim" is stored as "SIM". The field is rewritten only when
    // the text actually changes.
    cdsRespostas->BeforePost = [](TKxClientDataSet* ds) {
        TKxField* resposta = ds->FieldByName(QStringLiteral("RESPOSTA"));
        const QString texto = resposta->AsString();
        if (texto != texto.toUpper())
            resposta->SetAsString(texto.toUpper());
    };
    dsRespostas = new TKxDataSource(this);
    dsRespostas->SetDataSet(cdsRespostas);

    auto* layout = new QVBoxLayout(this);
    dbgRespostas = new TKxDbGrid(this);
    dbgRespostas->setObjectName(QStringLiteral("dbgRespostas"));
    dbgRespostas->SetDataSource(dsRespostas);
    // The question column is read-only; the answer column uses the default column settings, so it
    // stays editable.
    TKxDbGridColumn pergunta = TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Pergunta"), 320);
    TKxDbGridColumn resposta;
    resposta.FieldName = QStringLiteral("RESPOSTA");
    resposta.Title = QStringLiteral("Resposta");
    resposta.Width = 260;
    dbgRespostas->Columns() = {pergunta, resposta};
    dbgRespostas->ColumnsChanged();
    layout->addWidget(dbgRespostas, 1);
    cmbOpcoes = new QComboBox(this);
    cmbOpcoes->setObjectName(QStringLiteral("cmbOpcoes"));
    cmbOpcoes->setVisible(false);
    layout->addWidget(cmbOpcoes);
    auto* barra = new QHBoxLayout;
    auto botao = [this, barra](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        barra->addWidget(b);
        return b;
    };
    btnPrimeiro = botao("btnPrimeiro", QStringLiteral("|<"), QStringLiteral("voltar para primeira pergunta ..."));
    btnAnterior = botao("btnAnterior", QStringLiteral("<"), QStringLiteral("voltar para pergunta anterior ..."));
    btnProximo = botao("btnProximo", QStringLiteral(">"), QStringLiteral("ir para próxima pergunta ..."));
    btnUltimo = botao("btnUltimo", QStringLiteral(">|"), QStringLiteral("ir para última pergunta ..."));
    barra->addStretch(1);
    layout->addLayout(barra);
    connect(btnPrimeiro, &QToolButton::clicked, this, [this] { KxProtege([&] { cdsRespostas->First(); }); });
    connect(btnAnterior, &QToolButton::clicked, this, [this] { KxProtege([&] { cdsRespostas->Prior(); }); });
    connect(btnProximo, &QToolButton::clicked, this, [this] { KxProtege([&] { cdsRespostas->Next(); }); });
    connect(btnUltimo, &QToolButton::clicked, this, [this] { KxProtege([&] { cdsRespostas->Last(); }); });
    // Every move to another row refreshes the option combo for that question.
    cdsRespostas->AfterScroll = [this](TKxClientDataSet*) { MostraOpcoes(); };
    // m_escolhendo blocks writes while MostraOpcoes refills the combo. A chosen option is written
    // and posted at once, passing through the upper-case BeforePost.
    connect(cmbOpcoes, &QComboBox::activated, this, [this](int indice) {
        if (m_escolhendo || indice < 0)
            return;
        KxProtege([&] {
            cdsRespostas->Edit();
            cdsRespostas->FieldByName(QStringLiteral("RESPOSTA"))->SetAsString(cmbOpcoes->itemText(indice));
            cdsRespostas->Post();
        });
    });
}

TManFraResposta::~TManFraResposta()
{
    // Detaches the scroll handler so no scroll during teardown reaches MostraOpcoes.
    cdsRespostas->AfterScroll = nullptr;
}

void TManFraResposta::MostraOpcoes()
{
    // Only rows with TIPOOBJETO "L" get the combo; empty or closed lists hide it.
    const bool lista = cdsRespostas->Active() && !cdsRespostas->IsEmpty() &&
                       cdsRespostas->FieldByName(QStringLiteral("TIPOOBJETO"))->AsString() == QLatin1String("L");
    cmbOpcoes->setVisible(lista);
    if (!lista)
        return;
    m_escolhendo = true;
    cmbOpcoes->clear();
    // The options are queried again on each scroll onto a list-type row, keyed by that row's
    // PK_PERGUNTA.
    std::unique_ptr<TKxDataSet> opcoes(
        TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM ALLRESPOSTAOPCAO WHERE FK_PERGUNTA  = :PK_PERGUNTA")));
    opcoes->SetParamByName(QStringLiteral("PK_PERGUNTA"),
                           cdsRespostas->FieldByName(QStringLiteral("PK_PERGUNTA"))->AsLargeInt());
    opcoes->Open();
    for (opcoes->First(); !opcoes->Eof(); opcoes->Next())
        cmbOpcoes->addItem(opcoes->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
    // findText returns -1 when the stored answer is not one of the options, leaving no item
    // selected.
    cmbOpcoes->setCurrentIndex(cmbOpcoes->findText(cdsRespostas->FieldByName(QStringLiteral("RESPOSTA"))->AsString()));
    m_escolhendo = false;
}

void TManFraResposta::CarregaRespostas()
{
    try {
        std::unique_ptr<TKxDataSet> perguntas(TKxDataSet::CreateQuery(QStringLiteral(
            "SELECT * FROM ALLPERGUNTA\r\nWHERE (FK_QUESTIONARIO = :FK_QUESTIONARIO) OR (:FK_QUESTIONARIO = "
            "9999)\r\nORDER BY ORDEMPERGUNTA")));
        perguntas->SetParamByName(QStringLiteral("FK_QUESTIONARIO"), Questionario);
        perguntas->Open();
        std::unique_ptr<TKxDataSet> respostas(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT * \r\nFROM ALLRESPOSTA \r\nWHERE (FK_ORIGEM = :PK_ORIGEM) AND (TIPO = :TIPO)")));
        respostas->SetParamByName(QStringLiteral("PK_ORIGEM"), Origem);
        respostas->SetParamByName(QStringLiteral("TIPO"), TipoOrigem);
        respostas->Open();
        cdsRespostas->EmptyDataSet();
        // With no questions the grid is disabled rather than showing an empty editable list.
        dbgRespostas->setEnabled(!perguntas->IsEmpty());
        m_carregando = true;
        for (perguntas->First(); !perguntas->Eof(); perguntas->Next()) {
            const QVariant chave = perguntas->FieldByName(QStringLiteral("PK_PERGUNTA"))->Value();
            cdsRespostas->Append();
            cdsRespostas->FieldByName(QStringLiteral("PK_PERGUNTA"))->SetValue(chave);
            cdsRespostas->FieldByName(QStringLiteral("DESCRICAO"))
                ->SetAsString(perguntas->FieldByName(QStringLiteral("DESCRICAO"))->AsString().left(manfraresposta::kTamanho));
            cdsRespostas->FieldByName(QStringLiteral("TIPOOBJETO"))->SetValue(perguntas->FieldByName(QStringLiteral("TIPOOBJETO"))->Value());
            cdsRespostas->FieldByName(QStringLiteral("TIPORESPOSTA"))->SetValue(perguntas->FieldByName(QStringLiteral("TIPORESPOSTA"))->Value());
            cdsRespostas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->SetValue(perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->Value());
            if (TKxField* tamanho = perguntas->FindField(QStringLiteral("TAMANHOTEXTO")))
                cdsRespostas->FieldByName(QStringLiteral("TAMANHOTEXTO"))->SetValue(tamanho->Value());
            if (respostas->Locate(QStringLiteral("FK_PERGUNTA"), chave))
                cdsRespostas->FieldByName(QStringLiteral("RESPOSTA"))
                    ->SetAsString(respostas->FieldByName(QStringLiteral("RESPOSTA"))->AsString().left(manfraresposta::kTamanho));
            cdsRespostas->Post();
        }
        m_carregando = false;
        cdsRespostas->First();
        // Called explicitly so the combo matches the first row after loading.
        MostraOpcoes();
    } catch (const EKxError& erro) {
        // On a query error the flag is reset so inserts stay blocked afterwards; rows already
        // appended remain.
        m_carregando = false;
        KxShowMessage(QStringLiteral("Erro na pesquisa do questionário !\r\n>> ") + erro.Message());
    }
}

void TManFraResposta::GravaRespostas()
{
    // A pending grid edit is posted first so the last typed answer is included.
    if (cdsRespostas->State() == dsEdit)
        cdsRespostas->Post();
    std::unique_ptr<TKxDataSet> respostas(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT * \r\nFROM ALLRESPOSTA \r\nWHERE (FK_ORIGEM = :PK_ORIGEM) AND (TIPO = :TIPO)")));
    respostas->SetParamByName(QStringLiteral("PK_ORIGEM"), Origem);
    respostas->SetParamByName(QStringLiteral("TIPO"), TipoOrigem);
    respostas->Open();
    for (cdsRespostas->First(); !cdsRespostas->Eof(); cdsRespostas->Next()) {
        const QString texto = cdsRespostas->FieldByName(QStringLiteral("RESPOSTA"))->AsString();
        // A cleared answer is not written: the stored one stays.
        if (texto.trimmed().isEmpty())
            continue;
        const QVariant pergunta = cdsRespostas->FieldByName(QStringLiteral("PK_PERGUNTA"))->Value();
        // An existing answer for the question is overwritten; otherwise a new row is keyed by
        // owner, question and owner type. Each answer is applied on its own, and errors propagate
        // to the caller.
        if (respostas->Locate(QStringLiteral("FK_PERGUNTA"), pergunta)) {
            respostas->Edit();
        } else {
            respostas->Insert();
            respostas->FieldByName(QStringLiteral("FK_Origem"))->SetAsLargeInt(Origem);
            respostas->FieldByName(QStringLiteral("FK_Pergunta"))->SetValue(pergunta);
            respostas->FieldByName(QStringLiteral("Tipo"))->SetAsString(TipoOrigem);
        }
        respostas->FieldByName(QStringLiteral("Resposta"))->SetAsString(texto);
        respostas->Post();
        respostas->ApplyChanges();
    }
    cdsRespostas->First();
}
