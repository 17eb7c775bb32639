#include "manembalagens.h"

#include "dmprod.h"

#include "dm.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QGridLayout>

TManEmbalagens::TManEmbalagens(QWidget* parent)
    : TManEmbalagens(parent, new TDmProd())
{
}

TManEmbalagens::TManEmbalagens(QWidget* parent, TDmProd* dm)
    : TManLocalPadrao(parent, dm->qFatEmbalagens, QStringLiteral("PK_EMBALAGEM"), QStringLiteral("PK_EMBALAGEM")),
      m_dmProd(dm)
{
    m_dmProd->setParent(this);
    setObjectName(QStringLiteral("ManEmbalagens"));
    SetCaption(QStringLiteral("Embalagens de Produtos"));
    LookUpForm1->SetSQL({QStringLiteral("Select Pk_Embalagem, PK_Embalagem as \"Código\", Descricao as \"Descrição\", "
                                        "Capacidade, FK_UnidadeFisica as Unidade From FatEmbalagem")});

    const auto edit = [this](const char* nome, const QString& caption, const QString& campo) {
        auto* e = new TLabelDBEdit(pnlEdit);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(DS);
        e->SetDataField(campo);
        ValidaAoSair(e);
        return e;
    };
    ldbEmbalagem = edit("ldbEmbalagem", QStringLiteral("Código"), QStringLiteral("PK_EMBALAGEM"));
    ldbDescricao = edit("ldbDescricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    ldbCapacidade = edit("ldbCapacidade", QStringLiteral("Capacidade"), QStringLiteral("CAPACIDADE"));
    ldbCapacidade->SetDecimais(3);
    ldblcbUnidadeFisica = new TKxLocateCode(pnlEdit);
    ldblcbUnidadeFisica->setObjectName(QStringLiteral("ldblcbUnidadeFisica"));
    ldblcbUnidadeFisica->SetCaption(QStringLiteral("Unidade Física"));
    ldblcbUnidadeFisica->LocateTable = QStringLiteral("FATUNIDADEFISICA");
    ldblcbUnidadeFisica->SetLocateKeyField(QStringLiteral("PK_UNIDADEFISICA"));
    ldblcbUnidadeFisica->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    ldblcbUnidadeFisica->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    ldblcbUnidadeFisica->SetDataSource(DS);
    ldblcbUnidadeFisica->SetDataField(QStringLiteral("FK_UNIDADEFISICA"));
    ValidaAoSair(ldblcbUnidadeFisica);
    LabelDBEdit1 = edit("LabelDBEdit1", QStringLiteral("Peso"), QStringLiteral("PESO"));
    LabelDBEdit1->SetDecimais(3);
    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    grade->addWidget(ldbEmbalagem, 0, 0);
    grade->addWidget(ldbDescricao, 1, 0, 1, 2);
    grade->addWidget(ldbCapacidade, 2, 0);
    grade->addWidget(ldblcbUnidadeFisica, 2, 1);
    grade->addWidget(LabelDBEdit1, 3, 0);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(4, 1);
}

TManEmbalagens::~TManEmbalagens() = default;

void TManEmbalagens::FormCreate()
{
    TManLocalPadrao::FormCreate();
    if (TDM* dm = DM())
        ldblcbUnidadeFisica->SetLocateAction(dm->FindAction(QStringLiteral("ACTCOMTABPROUNIFIS")));
}

QVariant TManEmbalagens::ValorParametro(const QString& chave) const
{
    return chave.trimmed();
}

QVector<TManLocalPadrao::TRegra> TManEmbalagens::Regras()
{
    TKxDataSet* embalagem = DataSetCadastro();
    return {
        RegraVazio(ldbEmbalagem, QStringLiteral("PK_EMBALAGEM"), QStringLiteral("Codigo")),
        RegraVazio(ldbDescricao, QStringLiteral("DESCRICAO"), QStringLiteral("Descricao")),
        {ldbCapacidade,
         [embalagem] {
             TKxField* capacidade = embalagem->FieldByName(QStringLiteral("CAPACIDADE"));
             return capacidade->IsNull() || capacidade->AsFloat() == 0;
         },
         [] { MensagemCampoZero(QStringLiteral("Capacidade")); }},
        RegraVazio(ldblcbUnidadeFisica, QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("Unidade Fisica")),
    };
}

void TManEmbalagens::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TKxDataSet* embalagem = DataSetCadastro();
    const bool editando = embalagem->Active() && (embalagem->State() == dsInsert || embalagem->State() == dsEdit);
    if (operation == kxNavGravar && editando) {
        // Codes and descriptions are kept in upper case, and checked so.
        for (const char* nome : {"PK_EMBALAGEM", "DESCRICAO"}) {
            TKxField* campo = embalagem->FieldByName(QString::fromLatin1(nome));
            if (campo->AsString() != campo->AsString().toUpper())
                campo->SetAsString(campo->AsString().toUpper());
        }
        const QString codigo = embalagem->FieldByName(QStringLiteral("PK_EMBALAGEM"))->AsString().trimmed();
        if (Inserindo() && !codigo.isEmpty()
            && RecordExistsByValues(embalagem->Connection() ? embalagem->Connection() : TKxConnection::GetDefault(),
                                    QStringLiteral("FATEMBALAGEM"), {QStringLiteral("PK_EMBALAGEM")}, {codigo})) {
            Mensagem(QStringLiteral("Código já cadastrado !!!"), 0);
            Foca(ldbEmbalagem);
            trap = false;
            return;
        }
    }
    TManLocalPadrao::ToolNavigator1BeforeManagerRec(operation, trap);
}

void TManEmbalagens::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TManLocalPadrao::ToolNavigator1AfterManagerRec(operation, erroTrans);
    // The record just added is the one on the page: editing it next must not
    // reload the page with the key the search had chosen before.
    if (operation == kxNavGravar && !erroTrans)
        SetInclusaoPendente(false);
}

void TManEmbalagens::IniciouEdicao(bool novo)
{
    ldbEmbalagem->setEnabled(novo);
    Foca(novo ? ldbEmbalagem : ldbDescricao);
}

void TManEmbalagens::TerminouEdicao()
{
    ldbEmbalagem->setEnabled(true);
}
