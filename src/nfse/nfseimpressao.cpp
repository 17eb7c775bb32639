#include "nfseimpressao.h"

#include "dmimpressaofiscalprint.h"
#include "empresa.h"
#include "nfsedocumento.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include "kxdataset.h"
#include "kxfield.h"

void TNFSeImpressao::Prepara(TDMImpressaoFiscalPrint& modulo, const QByteArray& xml)
{
    const TNFSeDocumento documento = TNFSeDocumento::Le(xml);
    TSqlComando empresa;
    empresa.Sql = QStringLiteral(
        "SELECT E.BRASAOPREFEITURA, E.LOGOTIPO, M.MUNICIPIO FROM ALLEMPRESAS E "
        "LEFT JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO WHERE E.PK_EMPRESAS = :EMPRESA");
    empresa.Params.insert(QStringLiteral("EMPRESA"),
                          RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas));
    std::unique_ptr<TKxDataSet> consulta = empresa.CriaQuery();
    consulta->Open();
    const auto coluna = [&consulta](int i) {
        return consulta->IsEmpty() ? QString() : consulta->Fields(i)->AsString().trimmed();
    };

    modulo.CarregaNFSe(documento.Valores());
    modulo.ConfiguraNFSe(QStringLiteral("BrasaoMunicipio"), coluna(0));
    modulo.ConfiguraNFSe(QStringLiteral("LogotipoEmitente"), coluna(1));
    modulo.ConfiguraNFSe(QStringLiteral("Titulo"), QStringLiteral("PREFEITURA MUNICIPAL DE ") + coluna(2).toUpper());
    modulo.ConfiguraNFSe(QStringLiteral("SecretariaResponsavel"), QString());
    modulo.ConfiguraNFSe(QStringLiteral("SubtituloNFSe"), QStringLiteral("NOTA FISCAL DE SERVIÇOS ELETRÔNICA - NFS-e"));
    modulo.ConfiguraNFSe(QStringLiteral("SubtituloRPS"), QString());
}
