/*
 * Builds a dialog that edits the company's default codes for importing notes and orders. kLookups
 * drives everything: the constructor makes one locate control per entry, and FormCreate makes a
 * matching field in the one-row dataset m_temp. Entry i, control Lookups[i] and field
 * kLookups[i].Campo line up by index. Values are read on show and written on OK through the
 * session company's TPadroesImportPedidoNota, each keyed by its control's object name.
 */
#include "frmpadroesimportpedidonota.h"

#include "frmprodutoimport.h"
#include "padroesimportpedidonota.h"

#include "empresa.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxprotege.h"
#include "runtimesession.h"
#include "session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace frmpadroesimport {

// One row per picker. Tabela, Chave and Mostra configure the lookup, and a non-empty Onde becomes
// its filter.
struct TLookup {
    const char* Nome;      // the control's name: the parameter
    const char* Legenda;
    const char* Tabela;
    const char* Chave;
    const char* Mostra;
    const char* Campo;     // the field of the in-memory row
    const char* Onde;
};

// The order matters: Lookups is filled in this order, and FormCreate addresses the cost-centre
// picker as Lookups[4], the fifth entry.
const TLookup kLookups[] = {
    {"FK_CONDPAGTO", "Condição de Pagamento", "FatCondPagto", "Pk_CondPagto", "Descricao", "fk_condPagto", ""},
    {"FK_OPERNOTA", "Operação de Nota (Finalidade)", "FatOperNota", "Pk_OperNota", "Descricao", "fk_operNota",
     "Sentido = 'E'"},
    {"FK_Macro", "Fórmula Fiscal", "FatMacro", "pk_macro", "Descricao", "fk_macro", ""},
    {"ldbFk_ClasFiscal", "Classificação Fiscal", "FatClasFiscal", "Pk_ClasFiscal", "Descricao", "fk_clasFiscal", ""},
    {"fk_centroCusto", "Centro de Custo", "ConCentroCusto", "Pk_CentroCusto", "Descricao", "fk_centroCusto", ""},
    {"FK_TRANSP", "Transportadora", "AllCliFor", "Pk_CliFor", "Nome", "FK_TRANSP", "Transportadora = '1'"},
    {"fk_operfisica", "Operação Física", "FatOperfisica", "pk_operfisica", "Descricao", "fk_operFisica", ""},
};

// The session's company key; CarregaPadroes, SalvaPadroes and the cost-centre filter all use it.
int EmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

} // namespace frmpadroesimport

namespace fpi = frmpadroesimport;

TFrmPadroesImportPedidoNota::TFrmPadroesImportPedidoNota(QWidget* parent)
    : TGRFrmPadrao(parent)
    , m_temp(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("FrmPadroesImportPedidoNota"));
    setWindowTitle(QStringLiteral("Configurações Padrões para Importação - Notas / Pedidos"));
    resize(560, 420);
    m_dsTemp = new TKxDataSource(this);
    auto* principal = new QVBoxLayout(ClientArea());
    auto* grupo = new QGroupBox(QStringLiteral("Padrões para Importação de Notas Fiscais / Pedidos "), this);
    auto* campos = new QVBoxLayout(grupo);
    for (const fpi::TLookup& l : fpi::kLookups) {
        auto* lookup = new TKxLocateCode(grupo);
        lookup->setObjectName(QLatin1String(l.Nome));
        lookup->SetCaption(QString::fromUtf8(l.Legenda));
        lookup->LocateTable = QLatin1String(l.Tabela);
        lookup->SetLocateKeyField(QLatin1String(l.Chave));
        lookup->SetLocateSearchFields(QLatin1String(l.Mostra));
        lookup->SetLocateDisplayField(QLatin1String(l.Mostra));
        // An empty Onde leaves the picker without a filter.
        if (*l.Onde)
            lookup->SetLocateWhere(QLatin1String(l.Onde));
        campos->addWidget(lookup);
        Lookups << lookup;
    }
    desdobramentoIPI = new QComboBox(grupo);
    desdobramentoIPI->setObjectName(QStringLiteral("desdobramentoIPI"));
    desdobramentoIPI->addItems({QStringLiteral("1 - IPI DISTRIBUIDO NAS PARCELAS"),
                                QStringLiteral("2 - IPI EM PARCELA SEPARADA"),
                                QStringLiteral("3 - IPI ADICIONADO SOMENTE NA 1º PARCELA")});
    // Index -1 shows no choice until CarregaPadroes finds a saved value.
    desdobramentoIPI->setCurrentIndex(-1);
    auto* linhaIpi = new QHBoxLayout;
    linhaIpi->addWidget(new QLabel(QStringLiteral("Desdobramento de IPI"), grupo));
    linhaIpi->addWidget(desdobramentoIPI, 1);
    campos->addLayout(linhaIpi);
    principal->addWidget(grupo);
    principal->addStretch();

    auto* botoes = new QHBoxLayout;
    btnProdutos = new QPushButton(QStringLiteral("Configurações Produtos"), this);
    btnProdutos->setObjectName(QStringLiteral("btnProdutos"));
    botoes->addWidget(btnProdutos);
    connect(btnProdutos, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            // The product settings form is modal and local to the click, so it is destroyed when
            // exec returns.
            TFrmProdutoImport produtos(this);
            produtos.CreateForm();
            produtos.exec();
        });
    });
    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    principal->addLayout(botoes);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            // When SalvaPadroes throws, accept is not reached and the dialog stays open.
            SalvaPadroes();
            accept();
        });
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPadroesImportPedidoNota::~TFrmPadroesImportPedidoNota() = default;

void TFrmPadroesImportPedidoNota::FormCreate()
{
    TGRFrmPadrao::FormCreate();
    for (const fpi::TLookup& l : fpi::kLookups) {
        TKxFieldDef campo;
        campo.Name = QLatin1String(l.Campo);
        // fk_macro becomes a 10-character string and fk_operFisica a 3-character one; the other
        // five are integers with size 0.
        const bool texto = qstrcmp(l.Campo, "fk_macro") == 0 || qstrcmp(l.Campo, "fk_operFisica") == 0;
        campo.DataType = texto ? ftString : ftInteger;
        campo.Size = qstrcmp(l.Campo, "fk_macro") == 0 ? 10 : (texto ? 3 : 0);
        m_temp->FieldDefs().append(campo);
    }
    m_temp->CreateDataSet();
    m_temp->Append();
    m_dsTemp->SetDataSet(m_temp.get());
    for (int i = 0; i < Lookups.size(); ++i) {
        Lookups[i]->SetDataSource(m_dsTemp);
        Lookups[i]->SetDataField(QLatin1String(fpi::kLookups[i].Campo));
    }
    // The company's own cost centres only.
    Lookups[4]->SetLocateWhere(QStringLiteral("fk_empresas = %1").arg(fpi::EmpresaSessao()));
}

void TFrmPadroesImportPedidoNota::FormShow()
{
    TGRFrmPadrao::FormShow();
    KxProtege([this] { CarregaPadroes(); });
}

void TFrmPadroesImportPedidoNota::CarregaPadroes()
{
    TPadroesImportPedidoNota* padroes = GetPadroesImportPedidoNota(fpi::EmpresaSessao());
    padroes->Load();
    // Edit is called only when the row is not already being edited or inserted; the row appended
    // above may still be in insert state.
    if (m_temp->State() != dsEdit && m_temp->State() != dsInsert)
        m_temp->Edit();
    const auto valor = [&](const QString& nome) {
        try {
            return padroes->GetValue(nome).toString();
        } catch (const EKxError&) {
            // GetValue throws EKxError for a name that has no saved value.
            return QString();  // never saved: the control stays empty
        }
    };
    for (int i = 0; i < Lookups.size(); ++i) {
        const QString v = valor(Lookups[i]->objectName());
        // Empty saved values leave the field as it is, so the control shows nothing.
        if (!v.isEmpty())
            m_temp->FieldByName(QLatin1String(fpi::kLookups[i].Campo))->SetAsString(v);
    }
    const QString ipi = valor(desdobramentoIPI->objectName());
    if (!ipi.isEmpty())
        desdobramentoIPI->setCurrentIndex(desdobramentoIPI->findText(ipi));
}

void TFrmPadroesImportPedidoNota::SalvaPadroes()
{
    TPadroesImportPedidoNota* padroes = GetPadroesImportPedidoNota(fpi::EmpresaSessao());
    // Reset comes first, so the saved set holds exactly the entries written below.
    padroes->Reset();
    const QString tipo = QStringLiteral("String");
    for (int i = 0; i < Lookups.size(); ++i) {
        const TKxField* campo = m_temp->FieldByName(QLatin1String(fpi::kLookups[i].Campo));
        const QString nome = Lookups[i]->objectName();
        // Every value is stored with the type "String", so integer keys are saved as text, and an
        // empty picker is saved as "". Each entry also gets an empty "<name>.ACTION" companion.
        padroes->SetValue(nome, tipo, campo->IsNull() ? QString() : campo->AsString().trimmed());
        padroes->SetValue(nome + QStringLiteral(".ACTION"), tipo, QString());
    }
    // With no IPI choice, currentText is "", which is what gets saved.
    padroes->SetValue(desdobramentoIPI->objectName(), tipo, desdobramentoIPI->currentText());
    padroes->SetValue(desdobramentoIPI->objectName() + QStringLiteral(".ACTION"), tipo, QString());
    padroes->Save();
}
