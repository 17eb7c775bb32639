/*
 * Builds the screen for units of stock measure on top of TManLocalPadrao. The public constructor
 * makes its own TDmProd and hands the base the qFatUnidadeFisica set, the key field
 * PK_UNIDADEFISICA and the name COD, which is the alias the search SQL gives the key. Four edits
 * bound to DS are laid out here. The base drives the edit cycle and calls back Regras for the
 * checks, ValorParametro for the key parameter and IniciouEdicao when editing starts. The
 * navigator overrides upper-case the code and description before the base's save runs, and clear
 * the pending-insert flag after a save succeeds.
 */
#include "manunidadefisica.h"

#include "dmprod.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QGridLayout>

// Delegates so the data module exists before the base constructor needs its dataset; the private
// constructor then takes ownership of it.
TManUnidadeFisica::TManUnidadeFisica(QWidget* parent)
    : TManUnidadeFisica(parent, new TDmProd())
{
}

TManUnidadeFisica::TManUnidadeFisica(QWidget* parent, TDmProd* dm)
    : TManLocalPadrao(parent, dm->qFatUnidadeFisica, QStringLiteral("PK_UNIDADEFISICA"), QStringLiteral("COD")),
      m_dmProd(dm)
{
    // The public constructor creates the module with no parent, so parenting it here ties its
    // lifetime to the screen's.
    m_dmProd->setParent(this);
    setObjectName(QStringLiteral("ManUnidadeFisica"));
    SetCaption(QStringLiteral("Unidade Física de Estoque"));
    LookUpForm1->SetSQL({QStringLiteral("Select PK_UnidadeFisica as Cod, Descricao as Unidade, Fator From FatUnidadeFisica")});

    const auto edit = [this](const char* nome, const QString& caption, const QString& campo) {
        auto* e = new TLabelDBEdit(pnlEdit);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(DS);
        e->SetDataField(campo);
        ValidaAoSair(e);
        return e;
    };
    ldbUnidadeFisica = edit("ldbUnidadeFisica", QStringLiteral("Código"), QStringLiteral("PK_UNIDADEFISICA"));
    ldbDescricao = edit("ldbDescricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    ldbFator = edit("ldbFator", QStringLiteral("Fator para conversão"), QStringLiteral("FATOR"));
    // The factor is shown and typed with seven decimals, e.g. 0.0010000.
    ldbFator->SetDecimais(7);
    UnFci = edit("UnFci", QStringLiteral("Unidade FCI"), QStringLiteral("UNFCI"));
    // The code sits alone on row 0 and the description spans both columns. Factor and FCI unit
    // share row 2. Column 1 and row 3 stretch to take the spare space.
    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    grade->addWidget(ldbUnidadeFisica, 0, 0);
    grade->addWidget(ldbDescricao, 1, 0, 1, 2);
    grade->addWidget(ldbFator, 2, 0);
    grade->addWidget(UnFci, 2, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(3, 1);
}

TManUnidadeFisica::~TManUnidadeFisica() = default;

QVariant TManUnidadeFisica::ValorParametro(const QString& chave) const
{
    // The code travels as a parameter, whatever the user typed into it.
    return chave.trimmed();
}

QVector<TManLocalPadrao::TRegra> TManUnidadeFisica::Regras()
{
    TKxDataSet* unidade = DataSetCadastro();
    // The code is read when each rule runs, not when the list is built, and is trimmed, so ' KG '
    // is checked as 'KG'.
    const auto codigo = [unidade] { return unidade->FieldByName(QStringLiteral("PK_UNIDADEFISICA"))->AsString().trimmed(); };
    return {
        RegraVazio(ldbUnidadeFisica, QStringLiteral("PK_UNIDADEFISICA"), QStringLiteral("Codigo")),
        {ldbUnidadeFisica,
         [this, unidade, codigo] {
             // The code is looked up in FATUNIDADEFISICA only while inserting, because an edited
             // record would always find its own code. If the set has no connection, the default
             // one is used.
             return Inserindo()
                    && RecordExistsByValues(unidade->Connection() ? unidade->Connection() : TKxConnection::GetDefault(),
                                            QStringLiteral("FATUNIDADEFISICA"), {QStringLiteral("PK_UNIDADEFISICA")},
                                            {codigo()});
         },
         [codigo] { Mensagem(QStringLiteral("O Codigo ") + codigo() + QStringLiteral(" já existe!"), 0); }},
        RegraVazio(ldbDescricao, QStringLiteral("DESCRICAO"), QStringLiteral("Descricao")),
        {ldbFator,
         [unidade] {
             // A null factor counts as zero, so an empty factor is refused like 0. Any non-zero
             // value passes, negative values included.
             TKxField* fator = unidade->FieldByName(QStringLiteral("FATOR"));
             return fator->IsNull() || fator->AsFloat() == 0;
         },
         [] { MensagemCampoZero(QStringLiteral("Fator")); }},
    };
}

void TManUnidadeFisica::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    // Codes and descriptions are kept in upper case, and checked so.
    TKxDataSet* unidade = DataSetCadastro();
    // Text is upper-cased before the base's handler runs, so whatever the base does on save sees
    // the final text. A field is written only when it differs, e.g. 'kg' becomes 'KG'.
    if (operation == kxNavGravar && unidade->Active() && (unidade->State() == dsInsert || unidade->State() == dsEdit)) {
        for (const char* nome : {"PK_UNIDADEFISICA", "DESCRICAO"}) {
            TKxField* campo = unidade->FieldByName(QString::fromLatin1(nome));
            if (campo->AsString() != campo->AsString().toUpper())
                campo->SetAsString(campo->AsString().toUpper());
        }
    }
    TManLocalPadrao::ToolNavigator1BeforeManagerRec(operation, trap);
}

void TManUnidadeFisica::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TManLocalPadrao::ToolNavigator1AfterManagerRec(operation, erroTrans);
    // The record just added is the one on the page: editing it next must not
    // reload the page with the key the search had chosen before.
    if (operation == kxNavGravar && !erroTrans)
        SetInclusaoPendente(false);
}

void TManUnidadeFisica::IniciouEdicao(bool novo)
{
    // The key can be typed only on a new record. On edit it is locked and focus moves to the
    // description.
    ldbUnidadeFisica->setEnabled(novo);
    Foca(novo ? ldbUnidadeFisica : ldbDescricao);
}
