/*
 * Shows, read-only, the delivery address and site of one service contract. The data is taken from
 * a joined query over the contract, its municipality and its contact. CarregaLocal reopens that
 * query for m_contrato. The place kind given at construction only changes the word used in the
 * error message.
 */
#include "manequipamentoentrega.h"

#include "finregistro.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "labeldbedit.h"

#include <QGridLayout>

TmanEquipamentoEntrega::TmanEquipamentoEntrega(QWidget* parent, TTipoLocal tipo)
    : QWidget(parent), m_tipo(tipo)
{
    setObjectName(QStringLiteral("manEquipamentoEntrega"));
    qFatContratoServico_Entrega = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT CS.NUMERO,CS.ENDERECOENTREGA,CS.NUMEROENTREGA,CS.COMPLEMENTOENTREGA,CEPENTREGA,\r\n     "
                       "  CS.FK_UF UFENTREGA,M.MUNICIPIO MUNICIPIOENTREGA,CS.PAGINAGUIA,CS.LINHAGUIA,CS.COLUNAGUIA,\r\n "
                       "      CS.LOCALENTREGA,CS.NUMERO NUMEROCONTRATO,CS.BAIRROENTREGA,CONTCF.NOME NOMECONTATO,\r\n    "
                       "   CONTCF.FONE FONECONTATO \r\nFROM FATCONTRATOSERVICO CS\r\nJOIN ALLMUNICIPIO M ON "
                       "(M.PK_MUNICIPIO = CS.FK_MUNICIPIO)\r\nJOIN ALLCONTATOCLIFOR CONTCF ON (CONTCF.PK_CONTATOCLIFOR "
                       "= CS.FK_CONTATOCLIFOR)\r\nWHERE CS.PK_CONTRATOSERVICO = :FK_CONTRATOSERVICO"),
        this);
    qFatContratoServico_Entrega->Name = QStringLiteral("qFatContratoServico_Entrega");
    // Refresh caching is turned off for this query.
    qFatContratoServico_Entrega->SetRefreshCache(false);
    dsEntrega = new TKxDataSource(this);
    dsEntrega->SetDataSet(qFatContratoServico_Entrega);
    auto* grade = new QGridLayout(this);
    auto edit = [this](const char* nome, const QString& rotulo) {
        TLabelDBEdit* e = TFinRegistro::Edit(this, nome, rotulo, dsEntrega, nome);
        e->SetReadOnly(true);
        // Every field is read-only and disabled; the panel only displays data.
        e->setEnabled(false);
        return e;
    };
    ENDERECOENTREGA = edit("ENDERECOENTREGA", QStringLiteral("Endereço"));
    NUMEROENTREGA = edit("NUMEROENTREGA", QStringLiteral("Número"));
    COMPLEMENTOENTREGA = edit("COMPLEMENTOENTREGA", QStringLiteral("Complemento"));
    BAIRROENTREGA = edit("BAIRROENTREGA", QStringLiteral("Bairro"));
    CEPENTREGA = edit("CEPENTREGA", QStringLiteral("Cep"));
    CEPENTREGA->SetMascara(QStringLiteral("99999-999;0; "));
    MUNICIPIOENTREGA = edit("MUNICIPIOENTREGA", QStringLiteral("Municipio"));
    UFENTREGA = edit("UFENTREGA", QStringLiteral("Estado"));
    LOCALENTREGA = edit("LOCALENTREGA", QStringLiteral("Local Obra"));
    grade->addWidget(ENDERECOENTREGA, 0, 0, 1, 2);
    grade->addWidget(NUMEROENTREGA, 0, 2);
    grade->addWidget(COMPLEMENTOENTREGA, 1, 0);
    grade->addWidget(BAIRROENTREGA, 1, 1);
    grade->addWidget(CEPENTREGA, 1, 2);
    grade->addWidget(MUNICIPIOENTREGA, 2, 0);
    grade->addWidget(UFENTREGA, 2, 1);
    grade->addWidget(LOCALENTREGA, 3, 0, 1, 3);
    grade->setColumnStretch(0, 1);
}

// Cancels any pending edit or insert before closing, so no change is posted on the way out.
TmanEquipamentoEntrega::~TmanEquipamentoEntrega()
{
    if (qFatContratoServico_Entrega->Active()) {
        if (qFatContratoServico_Entrega->State() == dsEdit || qFatContratoServico_Entrega->State() == dsInsert)
            qFatContratoServico_Entrega->Cancel();
        qFatContratoServico_Entrega->Close();
    }
}

QString TmanEquipamentoEntrega::Palavra() const
{
    // Origem gives "Origem"; any other kind gives "Entrega".
    return m_tipo == Origem ? QStringLiteral("Origem") : QStringLiteral("Entrega");
}

// Closing before setting the parameter makes Open run again for the current contract.
void TmanEquipamentoEntrega::CarregaLocal()
{
    try {
        qFatContratoServico_Entrega->Close();
        qFatContratoServico_Entrega->SetParamByName(QStringLiteral("FK_CONTRATOSERVICO"), m_contrato);
        qFatContratoServico_Entrega->Open();
    } catch (const EKxError& erro) {
        qFatContratoServico_Entrega->Close();
        KxShowMessage(QStringLiteral("Erro na busca das informações do local da ") + Palavra() +
                      QStringLiteral(" do equipamento !") + QStringLiteral("\r\n") + QStringLiteral(">> ") +
                      erro.Message());
    }
}
