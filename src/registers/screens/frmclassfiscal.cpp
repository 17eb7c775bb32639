#include "frmclassfiscal.h"

#include "classiffiscal.h"
#include "classiffiscalfacade.h"
#include "fcp.h"
#include "frafcp.h"
#include "frasubtribut.h"
#include "subtributaria.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmclassfiscal {

TKxDBEdit* NovoEdit(QWidget* parent, const char* name, const QString& caption, const QString& field,
                    TKxDataSource* source, int decimais = -1)
{
    auto* edit = new TKxDBEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetCaption(caption);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    if (decimais >= 0)
        edit->SetDecimais(decimais);
    return edit;
}

TKxLocateCode* NovaBusca(QWidget* parent, const char* name, const QString& caption, const QString& table,
                         const QString& key, const QString& search, const QString& field, TKxDataSource* source)
{
    auto* edit = new TKxLocateCode(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetCaption(caption);
    edit->LocateTable = table;
    edit->SetLocateKeyField(key);
    edit->SetLocateSearchFields(search);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    return edit;
}

// The IPI tax situations of one direction ("E" entries, "S" exits).
TKxLocateCode* NovaSituacaoIpi(QWidget* parent, const char* name, const QString& caption, const QString& field,
                               const QString& sentido, TKxDataSource* source)
{
    TKxLocateCode* edit = NovaBusca(parent, name, caption, QStringLiteral("SITTRIBIPI"),
                                    QStringLiteral("PK_SITTRIBIPI"), QStringLiteral("DESCRICAO"), field, source);
    edit->SetLocateWhere(QStringLiteral("Sentido = '%1' ").arg(sentido));
    return edit;
}

} // namespace frmclassfiscal

TFrmClassFiscal::TFrmClassFiscal(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_classifFiscal(new TClassifFiscal(this))
{
    using frmclassfiscal::NovaBusca;
    using frmclassfiscal::NovaSituacaoIpi;
    using frmclassfiscal::NovoEdit;
    setWindowTitle(QStringLiteral("Classificação Fiscal"));
    LookUpForm->SetSQL({TClassifFiscalFacade::SqlPesquisa()});
    LookUpForm->ReturnFromField = QStringLiteral("Código");

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    CodigoReduzido = NovoEdit(pnlDados, "CodigoReduzido", QStringLiteral("Código"), QStringLiteral("CODIGOREDUZIDO"), DS);
    Descricao = NovoEdit(pnlDados, "Descricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), DS);
    Classificacao = NovoEdit(pnlDados, "Classificacao", QStringLiteral("Classificação"),
                             QStringLiteral("CLASSIFICACAO"), DS);
    Excecao = NovoEdit(pnlDados, "Excecao", QStringLiteral("Exceção"), QStringLiteral("EXCECAO"), DS);
    Desmembramento = NovoEdit(pnlDados, "Desmembramento", QStringLiteral("Desmembramento"),
                              QStringLiteral("DESMEMBRAMENTO"), DS, 0);
    Desmembramento->OnEnter = [this](QWidget*) { DesmembramentoEnter(); };

    gbEntrada = new QGroupBox(QStringLiteral(" Impostos de Entrada "), pnlDados);
    gbEntrada->setObjectName(QStringLiteral("gbEntrada"));
    IPIEntrada = NovoEdit(gbEntrada, "IPIEntrada", QStringLiteral("IPI"), QStringLiteral("IPIENTRADA"), DS, 2);
    ImpostoImport = NovoEdit(gbEntrada, "ImpostoImport", QStringLiteral("Importação"),
                             QStringLiteral("IMPOSTOIMPORT"), DS, 2);
    IpiEmValorEntrada = NovoEdit(gbEntrada, "IpiEmValorEntrada", QStringLiteral("IPI em Valor"),
                                 QStringLiteral("IPIEMVALORENTRADA"), DS, 4);
    FK_SITTRIBIPIEntrada = NovaSituacaoIpi(gbEntrada, "FK_SITTRIBIPIEntrada",
                                           QStringLiteral("Código Situação Trib. IPI Entrada"),
                                           QStringLiteral("FK_SITTRIBIPIENTRADA"), QStringLiteral("E"), DS);
    auto* entrada = new QGridLayout(gbEntrada);
    entrada->setContentsMargins(8, 28, 8, 6);
    entrada->setVerticalSpacing(24);
    entrada->addWidget(IPIEntrada, 0, 0);
    entrada->addWidget(ImpostoImport, 0, 1);
    entrada->addWidget(IpiEmValorEntrada, 0, 2);
    entrada->addWidget(FK_SITTRIBIPIEntrada, 1, 0, 1, 3);

    gbOutros = new QGroupBox(QStringLiteral(" Outros Valores / Alíquotas "), pnlDados);
    gbOutros->setObjectName(QStringLiteral("gbOutros"));
    IPISaida = NovoEdit(gbOutros, "IPISaida", QStringLiteral("IPI Saída"), QStringLiteral("IPISAIDA"), DS, 2);
    IPISaida->SetMaxValor(100);
    IPIEmValor = NovoEdit(gbOutros, "IPIEmValor", QStringLiteral("IPI em Valor"), QStringLiteral("IPIEMVALOR"), DS, 4);
    MargemLucro = NovoEdit(gbOutros, "MargemLucro", QStringLiteral("Margem de Lucro"), QStringLiteral("MARGEMLUCRO"),
                           DS, 2);
    FK_SITTRIBIPISaida = NovaSituacaoIpi(gbOutros, "FK_SITTRIBIPISaida",
                                         QStringLiteral("Código Situação Trib. IPI Saída"),
                                         QStringLiteral("FK_SITTRIBIPISAIDA"), QStringLiteral("S"), DS);
    auto* outros = new QGridLayout(gbOutros);
    outros->setContentsMargins(8, 28, 8, 6);
    outros->setVerticalSpacing(24);
    outros->addWidget(IPISaida, 0, 0);
    outros->addWidget(IPIEmValor, 0, 1);
    outros->addWidget(MargemLucro, 0, 2);
    outros->addWidget(FK_SITTRIBIPISaida, 1, 0, 1, 3);

    FK_Empresa = NovaBusca(pnlDados, "FK_Empresa", QStringLiteral("Empresa"), QStringLiteral("ALLEMPRESAS"),
                           QStringLiteral("PK_EMPRESAS"), QStringLiteral("NOMEEMPRESA"), QStringLiteral("FK_EMPRESA"),
                           DS);
    Cest = NovoEdit(pnlDados, "Cest", QStringLiteral("Cest"), QStringLiteral("CEST"), DS);

    auto* dados = new QGridLayout(pnlDados);
    dados->setContentsMargins(8, 24, 8, 8);
    dados->setVerticalSpacing(24);
    dados->addWidget(CodigoReduzido, 0, 0);
    dados->addWidget(Descricao, 0, 1, 1, 3);
    dados->addWidget(Classificacao, 1, 0);
    dados->addWidget(Excecao, 1, 1);
    dados->addWidget(Desmembramento, 1, 2);
    dados->addWidget(gbEntrada, 2, 0, 1, 2);
    dados->addWidget(gbOutros, 2, 2, 1, 2);
    dados->addWidget(FK_Empresa, 3, 0, 1, 2);
    dados->addWidget(Cest, 3, 2);
    pagina->addWidget(pnlDados);

    pcDetalhes = new QTabWidget(KxPagDados);
    pcDetalhes->setObjectName(QStringLiteral("pcDetalhes"));
    tsSubTributaria = new QWidget;
    tsSubTributaria->setObjectName(QStringLiteral("tsSubTributaria"));
    new QVBoxLayout(tsSubTributaria);
    tsSubTributaria->layout()->setContentsMargins(0, 0, 0, 0);
    pcDetalhes->addTab(tsSubTributaria, QStringLiteral("Substituição Tributaria"));
    tsFcp = new QWidget;
    tsFcp->setObjectName(QStringLiteral("tsFcp"));
    new QVBoxLayout(tsFcp);
    tsFcp->layout()->setContentsMargins(0, 0, 0, 0);
    pcDetalhes->addTab(tsFcp, QStringLiteral("FCP / Partilha"));
    pagina->addWidget(pcDetalhes, 1);
    FraSubTribut = new TFraSubTribut(tsSubTributaria);
    FraSubTribut->setObjectName(QStringLiteral("FraSubTribut"));
    FraFcp = new TFraFcp(tsFcp);
    FraFcp->setObjectName(QStringLiteral("FraFcp"));

    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmClassFiscal::~TFrmClassFiscal()
{
    DS->OnStateChange = nullptr;
}

void TFrmClassFiscal::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_classifFiscal);
    FraSubTribut->SetBusiness(m_classifFiscal->GetSubTributaria(), BusinessDataSet());
    FraFcp->SetBusiness(m_classifFiscal->GetFcp(), BusinessDataSet());
}

void TFrmClassFiscal::DesmembramentoEnter()
{
    if (DS->State() != dsInsert)
        return;
    const QString codigo = m_classifFiscal->GetFieldAsString(TClassifFiscal::classificacao);
    m_classifFiscal->SetFieldAsInteger(TClassifFiscal::desmembramento,
                                       TClassifFiscalFacade::ProximoDesmembramento(codigo));
}

void TFrmClassFiscal::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    const bool editando = state == dsEdit || state == dsInsert;
    pnlDados->setEnabled(editando);
    if (editando && !m_editando && isVisible())
        CodigoReduzido->setFocus();
    m_editando = editando;
}
