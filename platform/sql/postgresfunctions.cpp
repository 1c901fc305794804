#include "platform/sql/postgresfunctions.h"

using namespace Qt::StringLiterals;

namespace vp::sql {

QStringList postgresSupportFunctions()
{
    // CREATE OR REPLACE of one function by two sessions at once fails with "tuple concurrently
    // updated"; the transaction-scoped advisory lock serialises them.
    return {
        u"DO $vp$ BEGIN "
        "PERFORM pg_advisory_xact_lock(7306710001); "
        "CREATE OR REPLACE FUNCTION public.engcapital(v text) RETURNS text "
        "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ "
        "SELECT left(upper(translate(replace(v, '&', ''), 'ÇçŞşĞğÖöÜüİıi', 'CCSSGGOOUUIII')), "
        "1000) "
        "$f$; "
        "END $vp$"_s,
        // LIKE compares under SQL Server's Turkish rules (the dialect writes it with this
        // collation and ILIKE): ICU's Turkish where the server has ICU, else the system's.
        u"DO $vp$ BEGIN "
        "PERFORM pg_advisory_xact_lock(7306710003); "
        "IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'vp_turkish' "
        "AND collnamespace = 'public'::regnamespace) THEN "
        "BEGIN "
        "CREATE COLLATION public.vp_turkish (provider = icu, locale = 'tr-TR'); "
        "EXCEPTION WHEN OTHERS THEN "
        "CREATE COLLATION public.vp_turkish (locale = 'tr_TR.UTF-8'); "
        "END; "
        "END IF; "
        "END $vp$"_s,
    };
}

} // namespace vp::sql
