#include "frmveiculosmodelos.h"

#include "veiculosmodelos.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVeiculosModelos::TfrmVeiculosModelos(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_modelo(new TVeiculosModelos(this))
{
    setObjectName(QStringLiteral("frmVeiculosModelos"));
    SetCaption(QStringLiteral("Modelos"));
    LookUpForm->ReturnFromField = QStringLiteral("ID");
    LookUpForm->SetSQL({QStringLiteral("select pk_veiculosmodelos as ID, modelo, descricao as Marca"),
                        QStringLiteral("from veiculosmodelos inner join veiculosmarca on (pk_marca=fk_marca)")});

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    edtCodigo = new TKxDBEdit(pnlDados);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(DS);
    edtCodigo->SetDataField(QStringLiteral("PK_VEICULOSMODELOS"));
    edtCodigo->SetReadOnly(true);
    edtCodigo->setMaximumWidth(100);
    edtModelo = new TLabelDBEdit(pnlDados);
    edtModelo->setObjectName(QStringLiteral("edtModelo"));
    edtModelo->SetCaption(QStringLiteral("Modelo"));
    edtModelo->SetDataSource(DS);
    edtModelo->SetDataField(QStringLiteral("MODELO"));
    fk_marca = new TKxLocateCode(pnlDados);
    fk_marca->setObjectName(QStringLiteral("fk_marca"));
    fk_marca->SetCaption(QStringLiteral("Marca"));
    fk_marca->LocateTable = QStringLiteral("VEICULOSMARCA");
    fk_marca->SetLocateKeyField(QStringLiteral("PK_MARCA"));
    fk_marca->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    fk_marca->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    fk_marca->SetDataSource(DS);
    fk_marca->SetDataField(QStringLiteral("FK_MARCA"));
    Image1 = new QLabel(pnlDados);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setMinimumSize(160, 120);
    btnImagem = new QPushButton(QStringLiteral("Buscar Imagem"), pnlDados);
    btnImagem->setObjectName(QStringLiteral("btnImagem"));
    grade->addWidget(edtCodigo, 0, 0);
    grade->addWidget(edtModelo, 1, 0, 1, 2);
    grade->addWidget(fk_marca, 2, 0, 1, 2);
    grade->addWidget(Image1, 3, 0, 1, 2);
    grade->addWidget(btnImagem, 4, 0);
    grade->setColumnStretch(1, 1);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);

    EscolheImagem = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Buscar Imagem"), QString(),
                                            QStringLiteral("Somente BMP (*.bmp)"));
    };
    connect(btnImagem, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnImagemClick();
        });
    });
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TfrmVeiculosModelos::~TfrmVeiculosModelos()
{
    DS->OnStateChange = nullptr;
}

void TfrmVeiculosModelos::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_modelo);
}

void TfrmVeiculosModelos::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

void TfrmVeiculosModelos::KxPagDadosShow()
{
    TfrmPadraoBusiness::KxPagDadosShow();
    MostraImagem();
}

void TfrmVeiculosModelos::MostraImagem()
{
    Image1->clear();
    if (!m_modelo->Active() || m_modelo->IsEmpty() || m_modelo->IsFieldNull(TVeiculosModelos::PK_veiculosModelos))
        return;
    const QString arquivo = TVeiculosModelos::ArquivoImagem(m_modelo->GetFieldAsLargeInt(TVeiculosModelos::fk_marca),
                                                            m_modelo->GetFieldAsLargeInt(TVeiculosModelos::PK_veiculosModelos));
    if (QFileInfo::exists(arquivo))
        Image1->setPixmap(QPixmap(arquivo));
}

void TfrmVeiculosModelos::btnImagemClick()
{
    if (!m_modelo->Active() || m_modelo->IsEmpty() || m_modelo->IsFieldNull(TVeiculosModelos::PK_veiculosModelos))
        return;
    // The file is named after the brand: without one it would belong to none.
    if (m_modelo->GetFieldAsLargeInt(TVeiculosModelos::fk_marca) == 0)
        throw EKxError(QStringLiteral("-Informe a marca do modelo antes de buscar a imagem!"));
    const QString escolhido = EscolheImagem ? EscolheImagem() : QString();
    if (escolhido.isEmpty())
        return;
    TVeiculosModelos::CopiaImagem(escolhido, m_modelo->GetFieldAsLargeInt(TVeiculosModelos::fk_marca),
                                  m_modelo->GetFieldAsLargeInt(TVeiculosModelos::PK_veiculosModelos));
    MostraImagem();
}

void TfrmVeiculosModelos::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    pnlDados->setEnabled(state == dsEdit || state == dsInsert);
}
