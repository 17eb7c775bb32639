#include "pdvconsultahandle.h"

#include "pdvconsultadao.h"

#include "htmlhandle.h"
#include "kxdataset.h"
#include "kxsysutils.h"

#include <QDir>

TPDVConsultaHandle::TPDVConsultaHandle() = default;
TPDVConsultaHandle::~TPDVConsultaHandle() = default;

void TPDVConsultaHandle::Consulta(int empresa, const QString& mfd, const QDate& ini, const QDate& fim)
{
    m_consulta = TPDVConsultaDAO::GetSQLConsulta(empresa, mfd, ini, fim).CriaQuery();
    m_consulta->Open();
    const struct {
        const char* campo;
        const char* titulo;
        bool valor;
    } campos[] = {
        {"NUMEROMAPA", "Mapa", false},          {"CODMFD", "Série MFD", false},
        {"CODFISCALMFD", "Cod. Fisc. MFD", false}, {"CFOP", "Nat. Op.", false},
        {"CFOPSUBST", "Nat. Op. Subst.", false}, {"DATA", "Data Extração", false},
        {"VLR_LIQUIDO", "Vlr. Liquido", true},  {"BASE_ICMS", "Base ICMS", true},
        {"ALIQ_ICMS", "Aliq. ICMS", true},      {"VLR_ICMS", "Vlr. ICMS", true},
        {"VLR_ISICMS", "Isen. ICMS", true},     {"VLR_OUTICMS", "Outras ICMS", true},
        {"VLR_SUBTRIB", "Subst. Trib.", true},
    };
    for (const auto& c : campos) {
        TKxField* f = m_consulta->FieldByName(QString::fromLatin1(c.campo));
        f->DisplayLabel = QString::fromUtf8(c.titulo);
        if (c.valor)
            f->DisplayFormat = QStringLiteral("###,##0.00");
    }
}

QString TPDVConsultaHandle::GeraPagina(const QString& pasta) const
{
    const QString destino = QDir(pasta.trimmed().isEmpty() ? KxPastaSessao() : pasta.trimmed())
                                .filePath(QStringLiteral("ApDadosMFD.html"));
    THtmlHandle html;
    html.Border = 0;
    html.BuildReport(m_consulta.get(), QStringLiteral("Consulta MFD"));
    html.SaveToFile(destino);
    return destino;
}
