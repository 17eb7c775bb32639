#include "mancnabdefinicao.h"

#include "checkacess.h"
#include "dmedi.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "selectfolder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TmanCNABDefinicao::TmanCNABDefinicao(QWidget* parent)
    : TmanPerfilDefinicao(DmEDI()->qCNABDef, DmEDI()->dsCNABDef, QStringLiteral("FINCNABDEFLINKCTACORR"),
                          QStringLiteral("PK_CNABDEF"), parent)
{
    setObjectName(QStringLiteral("manCNABDefinicao"));
    m_tiposDoc = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT PK_TIPODOC, TIPO, DESCRICAO FROM FINTIPODOC WHERE ATIVO = '1' ORDER BY DESCRICAO"), this);
    m_tiposDoc->SetRefreshCache(false);
    auto* dsTipos = new TKxDataSource(this);
    dsTipos->SetDataSet(m_tiposDoc);
    FK_TIPODOC = new TLabelDBLookupCmb(pnlEmpresa);
    FK_TIPODOC->setObjectName(QStringLiteral("FK_TIPODOC"));
    FK_TIPODOC->SetCaption(QStringLiteral("Forma de Pagamento"));
    FK_TIPODOC->KeyField = QStringLiteral("PK_TIPODOC");
    FK_TIPODOC->ListField = QStringLiteral("DESCRICAO");
    FK_TIPODOC->SetListSource(dsTipos);
    FK_TIPODOC->SetDataSource(m_fonte);
    FK_TIPODOC->SetDataField(QStringLiteral("FK_TIPODOC"));
    GradeEmpresa()->addWidget(FK_TIPODOC, 0, 1);

    CAMINHOARQUIVO = Edit(tsGeral, "CAMINHOARQUIVO", QStringLiteral("Caminho do arquivo"), "CAMINHOARQUIVO");
    SpeedButton1 = new QToolButton(tsGeral);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        KxProtege([&] {
            SpeedButton1Click();
        });
    });
    auto grupo = [this](const char* nome, const QString& titulo, TLabelDBEdit*& edit, const char* campo) {
        auto* g = new QGroupBox(titulo, tsGeral);
        g->setObjectName(QString::fromLatin1(nome));
        edit = Edit(g, campo, QStringLiteral("Sequencia Atual"), campo);
        auto* l = new QVBoxLayout(g);
        l->setContentsMargins(8, 28, 8, 8);
        l->addWidget(edit);
        return g;
    };
    QGroupBox* grpArquivo = grupo("grpArquivo", QStringLiteral(" Arquivo "), Arq_Sequencia, "ARQ_SEQUENCIA");
    QGroupBox* grpNossoNumero =
        grupo("grpNossoNumero", QStringLiteral(" Nosso Número "), NOSSONUMERO_SEQUENCIA, "NOSSONUMERO_SEQUENCIA");
    auto marca = [this](const char* nome, const QString& caption, const char* campo) {
        auto* c = new TLabelDbCheckBox(tsGeral);
        c->setObjectName(QString::fromLatin1(nome));
        c->setText(caption);
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(m_fonte);
        c->SetDataField(QString::fromLatin1(campo));
        return c;
    };
    ConcatFk_CliFor = marca("ConcatFk_CliFor", QStringLiteral("Concatena Cód. Cliente no N. Número"), "CONCATFK_CLIFOR");
    ForcarDigitoSantander =
        marca("ForcarDigitoSantander", QStringLiteral("Forçar Digito SANTANDER/BRAD"), "FORCARDIGITOSANTANDER");
    ValidarNnFinCRec =
        marca("ValidarNnFinCRec", QStringLiteral("Valida N. Número nos Titulos à Rec."), "VALIDARNNFINCREC");
    ValidarNnFinCRec->setVisible(false);
    NumBancarioComoDocto = marca("NumBancarioComoDocto",
                                 QString::fromUtf8("Retorno: Documento zerado localiza pelo Nro. Bancário"),
                                 "NUMBANCARIOCOMODOCTO");
    QGridLayout* geral = GradeGeral();
    geral->addWidget(CAMINHOARQUIVO, 2, 0, 1, 2);
    geral->addWidget(SpeedButton1, 2, 2, Qt::AlignLeft | Qt::AlignBottom);
    geral->addWidget(grpArquivo, 3, 0);
    geral->addWidget(grpNossoNumero, 3, 1);
    geral->addWidget(ConcatFk_CliFor, 4, 0);
    geral->addWidget(ForcarDigitoSantander, 4, 1);
    geral->addWidget(NumBancarioComoDocto, 5, 0, 1, 2);
    geral->setRowStretch(6, 1);

    chkSelConOutraEmpresa =
        new QCheckBox(QStringLiteral("Permitir Seleção de Contas Correntes de Outras Empresas"), tsContas);
    chkSelConOutraEmpresa->setObjectName(QStringLiteral("chkSelConOutraEmpresa"));
    if (auto* contas = qobject_cast<QVBoxLayout*>(tsContas->layout()))
        contas->addWidget(chkSelConOutraEmpresa);
    TCheckAcess* acesso = CheckAcess();
    chkSelConOutraEmpresa->setVisible(acesso && acesso->Ativo() &&
                                      acesso->TemAcesso(QStringLiteral("actSelConOutraEmpresa")));
    m_tiposDoc->Open();
    FK_TIPODOC->ReloadList();
}

TmanCNABDefinicao::~TmanCNABDefinicao() = default;

int TmanCNABDefinicao::LayoutDaGrade() const
{
    const int envio = Inteiro("FK_EDILAYOUTENVIO");
    return envio >= 1 ? envio : Inteiro("FK_EDILAYOUTRETORNO");
}

QString TmanCNABDefinicao::SqlContasVisiveis() const
{
    return QStringLiteral("SELECT * FROM VIEW_SELECAOCONTACORRENTE WHERE EMPRESA = :EMPRESA");
}

bool TmanCNABDefinicao::PermiteOutrasEmpresas() const
{
    return chkSelConOutraEmpresa->isVisibleTo(tsContas) && chkSelConOutraEmpresa->isChecked();
}

void TmanCNABDefinicao::SpeedButton1Click()
{
    TKxField* campo = m_perfil->FieldByName(QStringLiteral("CAMINHOARQUIVO"));
    const QString atual = campo->IsNull() ? QString() : campo->AsString();
    const QString escolhida = SelectFolder(atual, window());
    if (escolhida != atual && (m_perfil->State() == dsInsert || m_perfil->State() == dsEdit))
        campo->SetAsString(escolhida);
}
