#include "frasubtribut.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace frasubtribut {

TKxDBEdit* NovoEdit(QWidget* parent, const char* name, const QString& caption, const QString& field,
                    TKxDataSource* source, int decimais)
{
    auto* edit = new TKxDBEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetCaption(caption);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    edit->SetDecimais(decimais);
    return edit;
}

TKxDbCheckBox* NovaMarca(QWidget* parent, const char* name, const QString& caption, const QString& field,
                         TKxDataSource* source)
{
    auto* box = new TKxDbCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setText(caption);
    box->SetDataSource(source);
    box->SetDataField(field);
    return box;
}

TKxDbGridColumn Coluna(const QString& field, const QString& title, int width, Qt::Alignment alignment)
{
    TKxDbGridColumn column;
    column.FieldName = field;
    column.Title = title;
    column.Width = width;
    column.Alignment = alignment;
    return column;
}

} // namespace frasubtribut

TFraSubTribut::TFraSubTribut(QWidget* owner) : TfraPadraoBusiness(owner)
{
    using frasubtribut::NovaMarca;
    using frasubtribut::NovoEdit;
    pnlEdit->setFixedHeight(170);
    auto* painel = new QVBoxLayout(pnlEdit);
    painel->setContentsMargins(0, 0, 0, 0);
    gbDados = new QGroupBox(QStringLiteral("Dados"), pnlEdit);
    gbDados->setObjectName(QStringLiteral("gbDados"));
    painel->addWidget(gbDados);

    FK_UF = new TKxLocateCode(gbDados);
    FK_UF->setObjectName(QStringLiteral("FK_UF"));
    FK_UF->SetCaption(QStringLiteral("UF"));
    FK_UF->LocateTable = QStringLiteral("ALLUF");
    FK_UF->SetLocateKeyField(QStringLiteral("PK_UF"));
    FK_UF->SetLocateSearchFields(QStringLiteral("ESTADO"));
    FK_UF->SetDataSource(ds);
    FK_UF->SetDataField(QStringLiteral("FK_UF"));
    AliqSubstituicao = NovoEdit(gbDados, "AliqSubstituicao", QStringLiteral("Alíquota"),
                                QStringLiteral("ALIQSUBSTITUICAO"), ds, 2);
    ValorSubstituicao = NovoEdit(gbDados, "ValorSubstituicao", QStringLiteral("Valor"),
                                 QStringLiteral("VALORSUBSTITUICAO"), ds, 4);
    SubTributaria = NovaMarca(gbDados, "SubTributaria", QStringLiteral("Subs.Tributária"),
                              QStringLiteral("SUBTRIBUTARIA"), ds);
    MargemLucro = NovoEdit(gbDados, "MargemLucro", QStringLiteral("Margem Lucro"), QStringLiteral("MARGEMLUCRO"), ds, 2);
    Reducao = NovoEdit(gbDados, "Reducao", QStringLiteral("Redução"), QStringLiteral("REDUCAO"), ds, 2);
    DifAliquota = NovaMarca(gbDados, "DifAliquota", QStringLiteral("Diferencial de Aliq."),
                            QStringLiteral("DIFALIQUOTA"), ds);
    DifAliqComIpi = NovaMarca(gbDados, "DifAliqComIpi", QStringLiteral("Com IPI"), QStringLiteral("DIFALIQCOMIPI"), ds);
    DifContribuinte = NovaMarca(gbDados, "DifContribuinte", QStringLiteral("Dif. Contrib. S/ ICMS"),
                                QStringLiteral("DIFCONTRIBUINTE"), ds);
    DifContribComIcms = NovaMarca(gbDados, "DifContribComIcms", QStringLiteral("Dif. Contrib. C/ ICMS"),
                                  QStringLiteral("DIFCONTRIBCOMICMS"), ds);
    CargaLiq = NovaMarca(gbDados, "CargaLiq", QStringLiteral("Carga Liquida"), QStringLiteral("CARGALIQ"), ds);
    Icms5291 = NovaMarca(gbDados, "Icms5291", QStringLiteral("ICMS 52/91"), QStringLiteral("ICMS5291"), ds);

    auto* layout = new QGridLayout(gbDados);
    layout->setContentsMargins(8, 24, 8, 4);
    layout->setVerticalSpacing(24);
    layout->addWidget(FK_UF, 0, 0);
    layout->addWidget(AliqSubstituicao, 0, 1);
    layout->addWidget(ValorSubstituicao, 0, 2);
    layout->addWidget(MargemLucro, 0, 3);
    layout->addWidget(Reducao, 0, 4);
    layout->addWidget(SubTributaria, 1, 0);
    layout->addWidget(DifAliquota, 1, 1);
    layout->addWidget(DifAliqComIpi, 1, 2);
    layout->addWidget(CargaLiq, 1, 3);
    layout->addWidget(Icms5291, 1, 4);
    layout->addWidget(DifContribuinte, 2, 1);
    layout->addWidget(DifContribComIcms, 2, 2);

    // Typing, not a value the program writes, decides which base a rule carries.
    connect(ValorSubstituicao, &QLineEdit::textEdited, this, [this] { ValorSubstituicaoChange(); });
    connect(MargemLucro, &QLineEdit::textEdited, this, [this] { MargemLucroChange(); });
    connect(Reducao, &QLineEdit::textEdited, this, [this] { MargemLucroChange(); });
    connect(DifAliquota, &QAbstractButton::clicked, this, [this] { DifAliquotaClick(); });

    ds->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    ds->OnDataChange = [this](TKxDataSource*, TKxField*) { AtualizaDifComIpi(); };
    AtualizaPainel();
}

TFraSubTribut::~TFraSubTribut()
{
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
}

void TFraSubTribut::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    using frasubtribut::Coluna;
    kxdbgItens->Columns() = {
        Coluna(QStringLiteral("FK_UF"), QStringLiteral("UF"), 40, Qt::AlignLeft),
        Coluna(QStringLiteral("ALIQSUBSTITUICAO"), QStringLiteral("Aliquota"), 80, Qt::AlignRight),
        Coluna(QStringLiteral("VALORSUBSTITUICAO"), QStringLiteral("Valor"), 90, Qt::AlignRight),
        Coluna(QStringLiteral("MARGEMLUCRO"), QStringLiteral("Margem Lucro"), 90, Qt::AlignRight),
        Coluna(QStringLiteral("REDUCAO"), QStringLiteral("Redução"), 80, Qt::AlignRight),
    };
    kxdbgItens->ColumnsChanged();
    AtualizaPainel();
}

void TFraSubTribut::Zera(const char* field)
{
    TKxClientDataSet* dataSet = ds->DataSet();
    if (!dataSet || (dataSet->State() != dsEdit && dataSet->State() != dsInsert))
        return;
    if (TKxField* campo = dataSet->FindField(QString::fromLatin1(field)))
        campo->SetAsInteger(0);
}

void TFraSubTribut::ValorSubstituicaoChange()
{
    Zera("MARGEMLUCRO");
}

void TFraSubTribut::MargemLucroChange()
{
    Zera("VALORSUBSTITUICAO");
}

void TFraSubTribut::DifAliquotaClick()
{
    TKxClientDataSet* dataSet = ds->DataSet();
    if (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert)) {
        if (TKxField* campo = dataSet->FindField(QStringLiteral("DIFALIQCOMIPI")))
            campo->SetAsString(DifAliquota->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    AtualizaDifComIpi();
}

void TFraSubTribut::AtualizaDifComIpi()
{
    DifAliqComIpi->setEnabled(DifAliquota->isChecked());
}

void TFraSubTribut::AtualizaPainel()
{
    const TDataSetState state = ds->State();
    const bool editando = state == dsEdit || state == dsInsert;
    gbDados->setEnabled(editando);
    if (editando && !m_editando && isVisible())
        FK_UF->setFocus();
    m_editando = editando;
    AtualizaDifComIpi();
}
