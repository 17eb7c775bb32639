#include "dmcnabprocenv.h"

#include "cnabtexto.h"

#include "fincnabdef.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

#include <QRegularExpression>

// The parts of the engine the remittance and the return share: the profile
// and its definitions, the log. The remittance lives in cnabremessa.cpp, the
// return in cnabretorno.cpp and the our number's check digits in nossonumero.cpp.

TdmCNABProcEnv::TdmCNABProcEnv(QObject* owner)
    : QObject(owner), m_conexao(GetDefaultConnection())
{
    setObjectName(QStringLiteral("dmCNABProcEnv"));
}

TdmCNABProcEnv::~TdmCNABProcEnv() = default;

QString TdmCNABProcEnv::CaminhoArquivo() const
{
    return m_formato.CaminhoArquivo();
}

bool TdmCNABProcEnv::UsaLotes(int nroBanco) const
{
    // A CNAB 240 file is made of batches whatever the bank (FEBRABAN "Layout
    // Padrão de Arquivos" CNAB 240, versão 10.11, and the banks' own 240
    // manuals, e.g. Caixa's SIGCB); a CNAB 400 file has none, Santander's,
    // Real's and Safra's included: written with batches it would lose its titles.
    if (m_formato.TamLinha == 240)
        return true;
    if (m_formato.TamLinha == 400)
        return false;
    return nroBanco == 33 || nroBanco == 356 || nroBanco == 422;
}

void TdmCNABProcEnv::AddLog(const QString& texto)
{
    m_log += texto + QStringLiteral("\r\n");
}

void TdmCNABProcEnv::SelecionaPerfil(qint64 perfil)
{
    const auto linhas = kxsql::Select(m_conexao,
                                      QStringLiteral("SELECT NROBANCO, FK_EDILAYOUTENVIO, CAMINHOARQUIVO, DEFINICOES, "
                                                     "FK_EDILAYOUTRETORNO, FK_TIPODOC, NUMBANCARIOCOMODOCTO "
                                                     "FROM FINCNABDEF WHERE PK_CNABDEF = :PERFIL"),
                                      {{QStringLiteral("PERFIL"), perfil}});
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Perfil de cobrança %1 não encontrado!").arg(perfil));
    Perfil = perfil;
    m_nroBanco = int(cnabtexto::Numero(kxsql::Text(linhas[0][0])));
    m_layoutEnvio = kxsql::Key(linhas[0][1]);
    m_caminhoPerfil = kxsql::Text(linhas[0][2]);
    m_layoutRetorno = kxsql::Key(linhas[0][4]);
    m_tipoDoc = kxsql::Key(linhas[0][5]);
    m_numBancarioComoDocto = kxsql::Text(linhas[0][6]).trimmed() == QLatin1String("1");
    m_definicoes.clear();
    const QStringList defs = kxsql::Text(linhas[0][3]).split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                                Qt::SkipEmptyParts);
    for (const QString& d : defs) {
        const qsizetype igual = d.indexOf(u'=');
        if (igual > 0)
            m_definicoes.insert(d.left(igual).trimmed().toUpper(), d.mid(igual + 1));
    }
}

QString TdmCNABProcEnv::Definicao(const QString& nome) const
{
    return m_definicoes.value(nome.toUpper());
}
